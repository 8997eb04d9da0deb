// The solution file: its checks before the model is read, and its replacement by a complete new
// file written beside it.
#include "solution_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <streambuf>
#include <utility>

#include "input_error.h"
#include "printable_text.h"
#include "report.h"

namespace host {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A stream's bytes to a descriptor; the first failed write's errno is kept for the message.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    const char* data = pbase();
    while (data < pptr()) {
      const ssize_t n = ::write(fd_, data, static_cast<std::size_t>(pptr() - data));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return -1;
      }
      data += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return 0;
  }

 private:
  int fd_;
  int error_ = 0;
  std::array<char, 64 * 1024> buffer_{};
};

std::string folderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// "<target>.<six letters or digits>.tmp", a name unlikely to be taken.
std::string temporaryName(const std::string& target, std::random_device& random) {
  static constexpr std::string_view kCharacters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix(6, ' ');
  for (char& c : suffix) {
    c = kCharacters[random() % kCharacters.size()];
  }
  return target + "." + suffix + ".tmp";
}

}  // namespace

SolutionFile::SolutionFile(std::string path, const std::string& modelPath)
    : path_(std::move(path)), target_(path_) {
  struct stat status {};
  if (::lstat(path_.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode)) {
      const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path_.c_str(), nullptr),
                                                                 &std::free);
      if (!resolved) {
        refuse(errno == ENOENT ? "it is a dangling symbolic link" : std::strerror(errno));
      }
      target_ = resolved.get();
    }
    existed_ = true;
    checkExisting(modelPath);
  } else if (errno != ENOENT) {
    refuse(std::strerror(errno));
  }
  folder_ = folderOf(target_);
  openUnnamed();
}

SolutionFile::~SolutionFile() {
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void SolutionFile::checkExisting(const std::string& modelPath) const {
  struct stat status {};
  if (::stat(target_.c_str(), &status) != 0) {
    refuse(std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    refuse(S_ISDIR(status.st_mode) ? "it is a directory" : "it is not a regular file");
  }
  struct stat model {};
  if (::stat(modelPath.c_str(), &model) == 0 && sameFile(status, model)) {
    refuse("it is the model file");
  }
  // A file that may not be written is not replaced either.
  if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
    refuse(std::strerror(errno));
  }
}

void SolutionFile::openUnnamed() {
  fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ >= 0) {
    return;
  }
  // A file system without unnamed files (or a kernel that does not know them) gets a named
  // temporary at the write; the folder must take it.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    refuse(std::strerror(errno));
  }
  if (::faccessat(AT_FDCWD, folder_.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    refuse(std::strerror(errno));
  }
}

void SolutionFile::write(const kelRec& model) {
  if (fd_ < 0) {
    nameTemporary([this](const std::string& name) {
      fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
      return fd_ >= 0;
    });
  }
  keepMode();
  writeThrough(model);
  if (temporary_.empty()) {
    nameUnnamed();
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail(std::strerror(errno));
  }
  temporary_.clear();
}

// The new file gets the permissions of the one it replaces.
void SolutionFile::keepMode() {
  struct stat status {};
  if (::stat(target_.c_str(), &status) == 0 && ::fchmod(fd_, status.st_mode & 07777) != 0) {
    fail(std::strerror(errno));
  }
}

void SolutionFile::writeThrough(const kelRec& model) {
  DescriptorBuffer buffer(fd_);
  std::ostream out(&buffer);
  writeSolution(model, out);
  out.flush();
  if (!out) {
    fail(std::strerror(buffer.error() != 0 ? buffer.error() : EIO));
  }
  // Complete on the disk before it takes the old file's place.
  if (::fsync(fd_) != 0) {
    fail(std::strerror(errno));
  }
}

void SolutionFile::nameUnnamed() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  nameTemporary([this, &self](const std::string& name) {
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    // Without /proc, the descriptor itself (which takes privileges).
    return errno == ENOENT && ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
  });
}

template <typename MakeFile>
void SolutionFile::nameTemporary(const MakeFile& makeFile) {
  constexpr int kAttempts = 100;
  std::random_device random;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = temporaryName(target_, random);
    if (makeFile(name)) {
      temporary_ = std::move(name);
      return;
    }
    if (errno != EEXIST) {
      fail(std::strerror(errno));
    }
  }
  fail("no name for a temporary file beside it was free");
}

void SolutionFile::refuse(const std::string& reason) const {
  throw InputError("Cannot write the solution file \"" + printable(path_) + "\": " + reason + ".");
}

void SolutionFile::fail(const std::string& reason) const {
  throw InputError("No solution file was written: writing \"" + printable(path_) + "\" failed: " +
                   reason + "." + (existed_ ? " The existing file is unchanged." : ""));
}

}  // namespace host
