// The program's way in to a model file: the checks made on the file before it is read, then the
// reading child (reader_child.h), whose refusals are given here with the file's name.
#include "model_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "input_error.h"
#include "read_fault.h"
#include "reader_child.h"

namespace host {

namespace {

bool endsWith(std::string text, std::string_view suffix) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.ends_with(suffix);
}

ModelFormat formatOf(const std::string& path) {
  if (endsWith(path, ".lp")) {
    return ModelFormat::kLp;
  }
  if (endsWith(path, ".mps") || endsWith(path, ".mps.gz")) {
    return ModelFormat::kMps;
  }
  throw InputError("Unknown model file type \"" + path + "\": use .mps, .mps.gz or .lp.");
}

// Refused with the reason: the system's, or what the path names instead of a file.
void requireReadableFile(const std::string& path) {
  struct stat status {};
  const char* reason = nullptr;
  if (::stat(path.c_str(), &status) != 0 || ::access(path.c_str(), R_OK) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    reason = S_ISDIR(status.st_mode) ? "it is a directory" : "it is not a regular file";
  }
  if (reason != nullptr) {
    throw InputError("Cannot open model file \"" + path + "\": " + reason + ".");
  }
}

// CoinLpIO crashes on a file that does not end in the End keyword, or reads it for ever (one that
// ends in "Binaries" without a newline), so such a file never reaches it. A comment begins with a
// backslash or slash at the start of a line or after a blank.
void requireLpEnd(const std::string& path) {
  constexpr std::streamoff kTailBytes = 64 * 1024;
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file.tellg();
  const std::streamoff from = std::max<std::streamoff>(0, size - kTailBytes);
  std::string tail(static_cast<std::size_t>(std::max<std::streamoff>(0, size - from)), '\0');
  file.seekg(from);
  file.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  std::string lastWord;
  std::istringstream lines(tail);
  for (std::string line; std::getline(lines, line);) {
    for (std::size_t k = 0; k < line.size(); ++k) {
      if ((line[k] == '\\' || line[k] == '/') &&
          (k == 0 || std::isspace(static_cast<unsigned char>(line[k - 1])))) {
        line.resize(k);
        break;
      }
    }
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      lastWord = word;
    }
  }
  std::transform(lastWord.begin(), lastWord.end(), lastWord.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!file || lastWord != "end") {
    throw FileFault("the file does not end with the End keyword.");
  }
}

}  // namespace

kelRec readModel(const std::string& path, const ReaderLimits& limits) {
  const ModelFormat format = formatOf(path);
  requireReadableFile(path);
  try {
    if (format == ModelFormat::kLp) {
      requireLpEnd(path);
    }
    return readThroughChild(path, format, limits);
  } catch (const FileFault& e) {
    throw InputError(cannotRead(path) + ": " + e.what());
  }
}

}  // namespace host
