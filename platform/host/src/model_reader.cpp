#include "model_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CoinError.hpp>
#include <CoinLpIO.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "input_error.h"
#include "printable_text.h"

namespace host {

namespace {

enum class Format { kMps, kLp };

bool endsWith(std::string text, std::string_view suffix) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.ends_with(suffix);
}

Format formatOf(const std::string& path) {
  if (endsWith(path, ".lp")) {
    return Format::kLp;
  }
  if (endsWith(path, ".mps") || endsWith(path, ".mps.gz")) {
    return Format::kMps;
  }
  throw InputError("Unknown model file type \"" + path + "\": use .mps, .mps.gz or .lp.");
}

void requireReadableFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || ::access(path.c_str(), R_OK) != 0) {
    throw InputError("Cannot open model file \"" + path + "\".");
  }
}

// The readers' messages in one line each, without their markers.
std::string oneLine(std::string text) {
  for (const std::string_view marker : {"### ERROR: ", "### "}) {
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker)) {
      text.erase(at, marker.size());
    }
  }
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  return text;
}

// Text of the file in a message: escaped and cut short.
std::string shown(std::string_view text) {
  constexpr std::size_t kShownLength = 60;
  return printable(text, kShownLength);
}

std::string nameText(std::string_view name) {
  return "\"" + shown(name) + "\"";
}

// What the file holds that no model of this program can take; read() names the file.
class FileFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void requireFinite(double value, const std::string& what) {
  if (!std::isfinite(value)) {
    throw FileFault(what + " is " + (std::isnan(value) ? "NaN" : "infinite") + ".");
  }
}

void requireNumber(double value, const std::string& what) {
  if (std::isnan(value)) {
    throw FileFault(what + " is NaN.");
  }
}

// Keeps the readers quiet: the first error and warning are kept for the report, nothing is
// printed, and no message aborts the program.
class CapturingHandler : public CoinMessageHandler {
 public:
  CapturingHandler() { setPrefix(false); }

  int print() override {
    const char severity = currentMessage().severity();
    std::string& slot = severity == 'W' ? firstWarning : firstError;
    if ((severity == 'E' || severity == 'S' || severity == 'W') && slot.empty()) {
      slot = messageText();
    }
    return 0;
  }
  void checkSeverity() override {}

  std::string reason() const { return !firstError.empty() ? firstError : firstWarning; }

  std::string firstError;
  std::string firstWarning;

 private:
  // The message's text fields (a line of the file, a name) may hold any bytes: they are shown
  // escaped and cut short. A message that is one text field as a whole (CoinLpIO's) is cut
  // only where it gets long.
  std::string messageText() const {
    constexpr std::size_t kMessageLength = 200;
    const bool wholeText = std::string_view(currentMessage().message()) == "%s";
    std::string text = messageBuffer();
    for (int i = 0; i < numberStringFields(); ++i) {
      const std::string field = stringValue(i);
      const std::size_t at = field.empty() ? std::string::npos : text.find(field);
      if (at != std::string::npos) {
        text.replace(at, field.size(), wholeText ? printable(field, kMessageLength) : shown(field));
      }
    }
    return printable(oneLine(text));
  }
};

std::string cannotRead(const std::string& path) {
  return "Cannot read model file \"" + path + "\"";
}

double fromCoin(double value, double infinity) {
  if (value >= infinity) {
    return kelRec::kInfinity;
  }
  return value <= -infinity ? -kelRec::kInfinity : value;
}

// Columns, rows and the linear objective, which both readers offer under the same names.
template <typename Reader>
void readColumns(const Reader& reader, kelRec& model) {
  const double infinity = reader.getInfinity();
  const double* objective = reader.getObjCoefficients();
  // At their size: what a vector grows by beyond it stays unused beside the solver all the solve.
  model.columns.reserve(model.columns.size() + static_cast<std::size_t>(reader.getNumCols()));
  model.objective.reserve(model.objective.size() + static_cast<std::size_t>(reader.getNumCols()));
  for (int j = 0; j < reader.getNumCols(); ++j) {
    kelRec::Column column;
    column.name = reader.columnName(j);
    const std::string where = "column " + nameText(column.name);
    requireNumber(reader.getColLower()[j], "the lower bound of " + where);
    requireNumber(reader.getColUpper()[j], "the upper bound of " + where);
    requireFinite(objective[j], "the objective coefficient of " + where);
    column.lower = fromCoin(reader.getColLower()[j], infinity);
    column.upper = fromCoin(reader.getColUpper()[j], infinity);
    model.columns.push_back(std::move(column));
    model.objective.push_back(objective[j]);
  }
}

void setBounds(kelRec::Row& row, double lower, double upper) {
  using Sense = kelRec::RowSense;
  const bool hasLower = lower > -kelRec::kInfinity;
  const bool hasUpper = upper < kelRec::kInfinity;
  if (hasLower && hasUpper) {
    row.sense = lower == upper ? Sense::kEqual : Sense::kRanged;
    row.rhs = lower;
    row.range = upper - lower;
  } else if (hasLower) {
    row.sense = Sense::kGreaterEqual;
    row.rhs = lower;
  } else if (hasUpper) {
    row.sense = Sense::kLessEqual;
    row.rhs = upper;
  } else {
    row.sense = Sense::kFree;
  }
}

template <typename Reader>
void readRows(const Reader& reader, kelRec& model) {
  const double infinity = reader.getInfinity();
  const CoinPackedMatrix& matrix = *reader.getMatrixByRow();
  model.rows.reserve(model.rows.size() + static_cast<std::size_t>(reader.getNumRows()));
  for (int i = 0; i < reader.getNumRows(); ++i) {
    kelRec::Row row;
    row.name = reader.rowName(i);
    const std::string where = "row " + nameText(row.name);
    // Unchecked, a NaN bound would leave the row free.
    requireNumber(reader.getRowLower()[i], "the lower bound of " + where);
    requireNumber(reader.getRowUpper()[i], "the upper bound of " + where);
    setBounds(row, fromCoin(reader.getRowLower()[i], infinity),
              fromCoin(reader.getRowUpper()[i], infinity));
    const CoinBigIndex start = matrix.getVectorStarts()[i];
    const int length = matrix.getVectorLengths()[i];
    row.columns.assign(matrix.getIndices() + start, matrix.getIndices() + start + length);
    row.values.assign(matrix.getElements() + start, matrix.getElements() + start + length);
    for (std::size_t k = 0; k < row.values.size(); ++k) {
      requireFinite(row.values[k], "the coefficient of column " +
                                       nameText(reader.columnName(row.columns[k])) + " in " +
                                       where);
    }
    model.rows.push_back(std::move(row));
  }
}

// A set without weights gets the weights 1, 2, ... in member order.
void copySets(int count, CoinSet* const* sets, kelRec& model) {
  for (int s = 0; s < count; ++s) {
    const CoinSet& set = *sets[s];
    kelRec::Sos sos;
    sos.type = set.setType();
    sos.columns.assign(set.which(), set.which() + set.numberEntries());
    for (int k = 0; k < set.numberEntries(); ++k) {
      sos.weights.push_back(set.weights() != nullptr ? set.weights()[k] : k + 1.0);
      requireFinite(sos.weights.back(), "the weight of member " + std::to_string(k + 1) +
                                            " of set " + std::to_string(s + 1));
    }
    model.sets.push_back(std::move(sos));
  }
}

// The sets a reader hands over; they become the caller's to delete.
class OwnedSets {
 public:
  OwnedSets(int count, CoinSet** sets) : count_(count), sets_(sets) {}
  ~OwnedSets() {
    for (int s = 0; s < count_; ++s) {
      delete sets_[s];
    }
    delete[] sets_;
  }
  OwnedSets(const OwnedSets&) = delete;
  OwnedSets& operator=(const OwnedSets&) = delete;

  void copyTo(kelRec& model) const { copySets(count_, sets_, model); }

 private:
  int count_;
  CoinSet** sets_;
};

std::string stemOf(const std::string& path) {
  std::string stem = std::filesystem::path(path).filename().string();
  return stem.substr(0, stem.find('.'));
}

// The column type codes of both readers' integerColumns().
void setColumnTypes(const char* types, kelRec& model) {
  for (std::size_t j = 0; j < model.columns.size(); ++j) {
    kelRec::Column& column = model.columns[j];
    switch (types == nullptr ? 0 : types[j]) {
      case 0:
        break;
      case 1:
        column.type = column.lower == 0.0 && column.upper == 1.0 ? kelRec::ColumnType::kBinary
                                                                 : kelRec::ColumnType::kInteger;
        break;
      case 3:
        column.type = kelRec::ColumnType::kSemiContinuous;
        break;
      case 4:
        column.type = kelRec::ColumnType::kSemiInteger;
        break;
      default:
        throw FileFault("column " + nameText(column.name) +
                        " has a type this program does not know.");
    }
  }
}

// The file's Q is one triangle of a symmetric matrix in c'x + 1/2 x'Qx: an off-diagonal entry
// is the coefficient of x_j x_k, a diagonal one twice the coefficient of x_j^2.
void readQuadraticObjective(CoinMpsIO& mps, const CapturingHandler& handler,
                            const std::string& path, kelRec& model) {
  CoinBigIndex* starts = nullptr;
  int* columns = nullptr;
  double* elements = nullptr;
  const int errors = mps.readQuadraticMps(nullptr, starts, columns, elements, 0);
  const std::unique_ptr<CoinBigIndex[]> ownedStarts(starts);
  const std::unique_ptr<int[]> ownedColumns(columns);
  const std::unique_ptr<double[]> ownedElements(elements);
  if (errors != 0 || starts == nullptr) {
    throw InputError(cannotRead(path) + ": bad quadratic objective section" +
                     (handler.reason().empty() ? "." : ": " + handler.reason()));
  }
  for (int j = 0; j < static_cast<int>(model.columns.size()); ++j) {
    for (CoinBigIndex k = starts[j]; k < starts[j + 1]; ++k) {
      const int other = columns[k];
      requireFinite(elements[k], "the quadratic objective coefficient of columns " +
                                     nameText(model.columns[j].name) + " and " +
                                     nameText(model.columns[other].name));
      model.quadraticObjective.push_back({j, other, j == other ? elements[k] / 2 : elements[k]});
    }
  }
}

// CoinMpsIO stops at the first section it does not read (CSECTION, say) and reports success with
// the model read so far: whatever follows would be lost. A sound read ends at ENDATA.
void requireWholeMpsRead(const CoinMpsIO& mps) {
  const CoinMpsCardReader* reader = mps.reader();
  if (reader == nullptr || reader->whichSection() == COIN_ENDATA_SECTION ||
      reader->whichSection() == COIN_EOF_SECTION) {
    return;
  }
  const std::string_view card = reader->card();
  const std::string_view section = card.substr(0, card.find_first_of(" \t"));
  throw FileFault("the MPS reader would drop its " + shown(section) + " section at line " +
                  std::to_string(reader->cardNumber()) + " and everything after it.");
}

kelRec readMps(const std::string& path) {
  CoinMpsIO mps;
  CapturingHandler handler;
  mps.passInMessageHandler(&handler);
  int setCount = 0;
  CoinSet** sets = nullptr;
  const int errors = mps.readMps(path.c_str(), "", setCount, sets);
  const OwnedSets ownedSets(setCount, sets);
  if (errors != 0) {
    throw InputError(
        cannotRead(path) + ": " +
        (handler.reason().empty() ? std::to_string(errors) + " errors" : handler.reason()) + ".");
  }
  kelRec model;
  const std::string name = mps.getProblemName();
  model.name = name.empty() ? stemOf(path) : name;
  model.objectiveName = mps.getObjectiveName();
  readColumns(mps, model);
  setColumnTypes(mps.integerColumns(), model);
  readRows(mps, model);
  // The objective row's right-hand side is the negated constant.
  model.objectiveConstant = -mps.objectiveOffset();
  ownedSets.copyTo(model);
  if (mps.reader() != nullptr && mps.reader()->whichSection() == COIN_QUAD_SECTION) {
    readQuadraticObjective(mps, handler, path, model);
  }
  requireWholeMpsRead(mps);
  // A misplaced ENDATA card makes CoinMpsIO stop before anything, and call that a success.
  if (model.columns.empty()) {
    throw FileFault("the MPS reader found no columns in it.");
  }
  return model;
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

// CoinLpIO turns a maximisation into a minimisation by negating the coefficients; the constant
// stays as the file writes it.
kelRec readLp(const std::string& path) {
  requireLpEnd(path);
  CoinLpIO lp;
  CapturingHandler handler;
  lp.passInMessageHandler(&handler);
  try {
    lp.readLp(path.c_str());
  } catch (const CoinError& e) {
    throw InputError(cannotRead(path) + ": " + printable(oneLine(e.message())));
  }
  // CoinLpIO goes on after what it only warns about (a name it cannot take, a missing End), but
  // the model it then holds is not the file's.
  if (!handler.reason().empty()) {
    throw InputError(cannotRead(path) + ": " + handler.reason());
  }
  kelRec model;
  model.name = stemOf(path);
  model.objectiveName = lp.getObjName() != nullptr ? lp.getObjName() : "";
  readColumns(lp, model);
  setColumnTypes(lp.integerColumns(), model);
  readRows(lp, model);
  model.maximise = lp.wasMaximization();
  if (model.maximise) {
    for (double& coefficient : model.objective) {
      coefficient = -coefficient;
    }
  }
  model.objectiveConstant = lp.objectiveOffset();
  copySets(lp.numberSets(), lp.setInformation(), model);
  return model;
}

kelRec read(const std::string& path, Format format) {
  try {
    kelRec model = format == Format::kLp ? readLp(path) : readMps(path);
    requireFinite(model.objectiveConstant, "the objective constant");
    return model;
  } catch (const FileFault& e) {
    throw InputError(cannotRead(path) + ": " + e.what());
  }
}

// CoinLpIO can also loop for ever on a malformed file, so the child gets a time limit: five
// seconds and one more per megabyte, far beyond what reading a sound file takes.
int probeSeconds(const std::string& path) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  return 5 + static_cast<int>(error ? 0 : std::min<std::uintmax_t>(bytes >> 20, 3600));
}

// Everything written to fd until it closes; nothing when the deadline comes first.
std::optional<std::string> readAllBefore(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string text;
  char buffer[512];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      return std::nullopt;
    }
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left));
    if (ready <= 0) {
      if (ready < 0 && errno != EINTR) {
        return text;
      }
      continue;
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return text;
    }
  }
}

// Ends the reader's printed output and starts the child's message.
constexpr char kMessageSeparator = '\x1e';

// The child: the reader prints into the pipe, followed by the separator and the text of the
// error that stopped it, if any.
[[noreturn]] void probeAndExit(const std::string& path, Format format, int pipeFd) {
  ::dup2(pipeFd, STDOUT_FILENO);
  const int devNull = ::open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    ::dup2(devNull, STDERR_FILENO);
  }
  std::string message;
  int status = 0;
  try {
    read(path, format);
  } catch (const std::exception& e) {
    message = e.what();
    status = 1;
  } catch (...) {
    status = 1;
  }
  std::cout.flush();
  std::fflush(stdout);
  message.insert(message.begin(), kMessageSeparator);
  if (::write(pipeFd, message.data(), message.size()) < 0) {
    status = 1;
  }
  ::_exit(status);
}

struct Probe {
  bool readable = false;
  std::string printed;  // what the reader printed on its own
  std::string message;  // why it failed
};

std::optional<Probe> runProbe(const std::string& path, Format format) {
  int fds[2];
  if (::pipe(fds) != 0) {
    return std::nullopt;
  }
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    probeAndExit(path, format, fds[1]);
  }
  ::close(fds[1]);
  const int seconds = probeSeconds(path);
  const std::optional<std::string> output =
      child > 0
          ? readAllBefore(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(seconds))
          : std::string();
  ::close(fds[0]);
  if (child < 0) {
    return std::nullopt;
  }
  if (!output) {
    ::kill(child, SIGKILL);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  Probe probe;
  if (!output) {
    probe.message = cannotRead(path) + ": the reader did not finish within " +
                    std::to_string(seconds) + " seconds.";
    return probe;
  }
  probe.readable = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const std::size_t separator = output->rfind(kMessageSeparator);
  probe.printed = output->substr(0, separator);
  if (separator != std::string::npos) {
    probe.message = output->substr(separator + 1);
  }
  return probe;
}

// Some malformed files make the readers crash or hang, and neither must take the program down: the
// file is read once in a child process first, and read for real only when that went well. When
// no child can be made the file is read directly.
void probeInChild(const std::string& path, Format format) {
  const std::optional<Probe> probe = runProbe(path, format);
  if (!probe) {
    return;
  }
  if (!probe->readable) {
    throw InputError(!probe->message.empty() ? probe->message
                                             : cannotRead(path) + ": the file is malformed.");
  }
  // CoinMpsIO reads past an OBJSENSE MAX section and says so only on its output: the model it
  // holds would be minimised.
  if (probe->printed.find("MAX found after OBJSENSE") != std::string::npos) {
    throw InputError(cannotRead(path) +
                     ": the MPS reader ignores its OBJSENSE MAX section; give the model as a "
                     "minimisation or in LP format.");
  }
}

}  // namespace

kelRec readModel(const std::string& path) {
  const Format format = formatOf(path);
  requireReadableFile(path);
  probeInChild(path, format);
  return read(path, format);
}

}  // namespace host
