#include "model_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "coin_reading.h"
#include "input_error.h"
#include "model_wire.h"
#include "printable_text.h"

namespace host {

namespace {

constexpr int kPipeBytes = 1024 * 1024;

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

// Text of the file in a message: escaped and cut short.
std::string shown(std::string_view text) {
  constexpr std::size_t kShownLength = 60;
  return printable(text, kShownLength);
}

std::string nameText(std::string_view name) {
  return "\"" + shown(name) + "\"";
}

// Why the file was not read: what it holds that no model of this program can take, or what
// became of its reader; readModel() names the file.
class FileFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// CoinLpIO reads a number too large for a double as infinite, CoinMpsIO as the largest double:
// either is refused where a finite number is needed.
bool overflowed(double value) {
  return !std::isfinite(value) || std::fabs(value) == std::numeric_limits<double>::max();
}

// The description of the value is built only for a refusal: these checks run on every entry.
template <typename Describe>
void requireFinite(double value, const Describe& what) {
  if (overflowed(value)) {
    throw FileFault(what() + " is " + (std::isnan(value) ? "NaN" : "infinite") + ".");
  }
}

template <typename Describe>
void requireNumber(double value, const Describe& what) {
  if (std::isnan(value)) {
    throw FileFault(what() + " is NaN.");
  }
}

// An index the reader gave that lies outside the model: the stream is not a reader's.
void requireColumn(std::size_t index, std::size_t columnCount) {
  if (index >= columnCount) {
    throw WireEnd();
  }
}

double fromCoin(double value, double infinity) {
  if (value >= infinity) {
    return kelRec::kInfinity;
  }
  return value <= -infinity ? -kelRec::kInfinity : value;
}

// The column type codes of both readers' integerColumns(); empty for a code of neither.
std::optional<kelRec::ColumnType> columnType(char code, const kelRec::Column& column) {
  switch (code) {
    case 0:
      return kelRec::ColumnType::kContinuous;
    case 1:
      return column.lower == 0.0 && column.upper == 1.0 ? kelRec::ColumnType::kBinary
                                                        : kelRec::ColumnType::kInteger;
    case 3:
      return kelRec::ColumnType::kSemiContinuous;
    case 4:
      return kelRec::ColumnType::kSemiInteger;
    default:
      return std::nullopt;
  }
}

// A count from the stream is a claim until its items arrive: room for at most kClaimedBytes is
// taken on its word, enough for the largest models at once; beyond it a vector grows with what
// arrives, so that a broken count cannot ask for more than was sent.
constexpr std::size_t kClaimedBytes = 64 << 20;

template <typename T>
void reserveClaimed(std::vector<T>& items, std::size_t count) {
  items.reserve(std::min(count, kClaimedBytes / sizeof(T)));
}

// Room for a batch of more items, of count in all: never more than count, so that the vector
// ends at its size (what it grows by beyond it would stay unused beside the solver all the solve).
template <typename T>
void roomForBatch(std::vector<T>& items, std::size_t more, std::size_t count) {
  if (items.size() + more > items.capacity()) {
    items.reserve(std::min(count, std::max(items.size() + more, 2 * items.capacity())));
  }
}

// One batch's arrays of the stream, read whole before its items are built.
template <typename T>
class BatchArray {
 public:
  void read(WireReader& in, std::size_t size) { in.getArray(values_.data(), size); }
  T operator[](std::size_t k) const { return values_[k]; }

 private:
  std::array<T, kWireBatch> values_{};
};

struct ColumnBatch {
  BatchArray<double> lower;
  BatchArray<double> upper;
  BatchArray<double> objective;
  BatchArray<char> types;
  BatchArray<std::uint32_t> nameLengths;

  void read(WireReader& in, std::size_t size) {
    lower.read(in, size);
    upper.read(in, size);
    objective.read(in, size);
    types.read(in, size);
    nameLengths.read(in, size);
  }
};

// Columns and the linear objective, each at its place as it arrives. A type code this program
// does not know is refused only after every column's numbers are checked.
void takeColumns(WireReader& in, double infinity, kelRec& model) {
  const std::size_t count = in.getCount();
  reserveClaimed(model.columns, count);
  reserveClaimed(model.objective, count);
  auto batch = std::make_unique<ColumnBatch>();
  std::optional<std::size_t> unknownType;
  for (std::size_t first = 0; first < count; first += kWireBatch) {
    const std::size_t size = wireBatchSize(first, count);
    batch->read(in, size);
    roomForBatch(model.columns, size, count);
    roomForBatch(model.objective, size, count);
    for (std::size_t k = 0; k < size; ++k) {
      kelRec::Column& column = model.columns.emplace_back();
      column.name = in.getChars(batch->nameLengths[k]);
      const auto where = [&column] { return "column " + nameText(column.name); };
      requireNumber(batch->lower[k], [&] { return "the lower bound of " + where(); });
      requireNumber(batch->upper[k], [&] { return "the upper bound of " + where(); });
      requireFinite(batch->objective[k], [&] { return "the objective coefficient of " + where(); });
      column.lower = fromCoin(batch->lower[k], infinity);
      column.upper = fromCoin(batch->upper[k], infinity);
      model.objective.push_back(batch->objective[k]);
      const std::optional<kelRec::ColumnType> type = columnType(batch->types[k], column);
      if (type) {
        column.type = *type;
      } else if (!unknownType) {
        unknownType = first + k;
      }
    }
  }
  if (unknownType) {
    throw FileFault("column " + nameText(model.columns[*unknownType].name) +
                    " has a type this program does not know.");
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

struct RowBatch {
  BatchArray<double> lower;
  BatchArray<double> upper;
  BatchArray<std::int32_t> lengths;
  BatchArray<std::uint32_t> nameLengths;

  void read(WireReader& in, std::size_t size) {
    lower.read(in, size);
    upper.read(in, size);
    lengths.read(in, size);
    nameLengths.read(in, size);
  }
};

// A row's entries as they arrive, each checked.
void takeEntries(WireReader& in, std::int32_t claimedLength, kelRec::Row& row,
                 const kelRec& model) {
  // A row has at most one entry per column, which bounds what a broken stream can ask for.
  if (claimedLength < 0 || static_cast<std::size_t>(claimedLength) > model.columns.size()) {
    throw WireEnd();
  }
  const auto length = static_cast<std::size_t>(claimedLength);
  row.columns.resize(length);
  row.values.resize(length);
  in.getArray(row.columns.data(), length);
  in.getArray(row.values.data(), length);
  const std::size_t columnCount = model.columns.size();
  for (std::size_t k = 0; k < length; ++k) {
    requireColumn(static_cast<std::size_t>(row.columns[k]), columnCount);
    requireFinite(row.values[k], [&] {
      return "the coefficient of column " + nameText(model.columns[row.columns[k]].name) +
             " in row " + nameText(row.name);
    });
  }
}

void takeRows(WireReader& in, double infinity, kelRec& model) {
  const std::size_t count = in.getCount();
  reserveClaimed(model.rows, count);
  auto batch = std::make_unique<RowBatch>();
  for (std::size_t first = 0; first < count; first += kWireBatch) {
    const std::size_t size = wireBatchSize(first, count);
    batch->read(in, size);
    roomForBatch(model.rows, size, count);
    for (std::size_t k = 0; k < size; ++k) {
      kelRec::Row& row = model.rows.emplace_back();
      row.name = in.getChars(batch->nameLengths[k]);
      const auto where = [&row] { return "row " + nameText(row.name); };
      // Unchecked, a NaN bound would leave the row free.
      requireNumber(batch->lower[k], [&] { return "the lower bound of " + where(); });
      requireNumber(batch->upper[k], [&] { return "the upper bound of " + where(); });
      setBounds(row, fromCoin(batch->lower[k], infinity), fromCoin(batch->upper[k], infinity));
      takeEntries(in, batch->lengths[k], row, model);
    }
  }
}

// A set without weights gets the weights 1, 2, ... in member order.
void takeSets(WireReader& in, kelRec& model) {
  const std::size_t count = in.getCount();
  for (std::size_t s = 0; s < count; ++s) {
    kelRec::Sos sos;
    sos.type = in.get<std::int32_t>();
    const std::size_t members = in.getCount();
    if (members > model.columns.size()) {
      throw WireEnd();
    }
    sos.columns.resize(members);
    in.getArray(sos.columns.data(), members);
    for (const int column : sos.columns) {
      requireColumn(static_cast<std::size_t>(column), model.columns.size());
    }
    sos.weights.resize(members);
    if (in.get<char>() != 0) {
      in.getArray(sos.weights.data(), members);
    } else {
      for (std::size_t k = 0; k < members; ++k) {
        sos.weights[k] = static_cast<double>(k) + 1.0;
      }
    }
    for (std::size_t k = 0; k < members; ++k) {
      requireFinite(sos.weights[k], [&] {
        return "the weight of member " + std::to_string(k + 1) + " of set " + std::to_string(s + 1);
      });
    }
    model.sets.push_back(std::move(sos));
  }
}

// The file's Q is one triangle of a symmetric matrix in c'x + 1/2 x'Qx: an off-diagonal entry
// is the coefficient of x_j x_k, a diagonal one twice the coefficient of x_j^2.
void takeQuadraticObjective(WireReader& in, const std::string& path, kelRec& model) {
  const auto kind = in.get<WireQuadratic>();
  if (kind == WireQuadratic::kNone) {
    return;
  }
  if (kind == WireQuadratic::kUnreadable) {
    throw InputError(cannotRead(path) + ": " + in.getText());
  }
  const std::size_t columns = model.columns.size();
  std::vector<std::int64_t> starts(columns + 1);
  in.getArray(starts.data(), starts.size());
  for (std::size_t j = 0; j < columns; ++j) {
    for (auto k = starts[j]; k < starts[j + 1]; ++k) {
      const auto other = in.get<std::int32_t>();
      requireColumn(static_cast<std::size_t>(other), columns);
      model.quadraticObjective.push_back({static_cast<int>(j), other, 0.0});
    }
  }
  for (kelRec::QuadraticTerm& term : model.quadraticObjective) {
    const auto element = in.get<double>();
    requireFinite(element, [&] {
      return "the quadratic objective coefficient of columns " +
             nameText(model.columns[term.first].name) + " and " +
             nameText(model.columns[term.second].name);
    });
    term.value = term.first == term.second ? element / 2 : element;
  }
}

std::string stemOf(const std::string& path) {
  std::string stem = std::filesystem::path(path).filename().string();
  return stem.substr(0, stem.find('.'));
}

// A section header starts in the card's first column; a data card begins with a blank.
void takeWhereMpsStopped(WireReader& in) {
  if (in.get<char>() != 0) {
    return;
  }
  const std::string card = in.getText();
  const auto number = std::to_string(in.get<std::int32_t>());
  const auto endataNumber = in.get<std::int32_t>();
  std::string dropped = "line " + number;
  if (!card.empty() && !std::isspace(static_cast<unsigned char>(card[0]))) {
    const std::string_view section = std::string_view(card).substr(0, card.find_first_of(" \t"));
    dropped = "its " + shown(section) + " section at line " + number;
  }
  if (endataNumber > 0) {
    dropped += ", after its ENDATA line " + std::to_string(endataNumber) + ",";
  }
  throw FileFault("the MPS reader would drop " + dropped + " and everything after it.");
}

kelRec takeModel(WireReader& in, ModelFormat format, const std::string& path) {
  const auto outcome = in.get<WireOutcome>();
  if (outcome == WireOutcome::kRefused) {
    throw InputError(in.getText());
  }
  if (outcome != WireOutcome::kModel) {
    throw WireEnd();
  }
  kelRec model;
  const std::string name = in.getText();
  model.name = name.empty() ? stemOf(path) : name;
  model.objectiveName = in.getText();
  model.maximise = in.get<char>() != 0;
  const auto offset = in.get<double>();
  const auto infinity = in.get<double>();
  takeColumns(in, infinity, model);
  takeRows(in, infinity, model);
  // CoinLpIO turns a maximisation into a minimisation by negating the coefficients; the constant
  // stays as the file writes it. An MPS objective row's right-hand side is the negated constant.
  if (model.maximise) {
    for (double& coefficient : model.objective) {
      coefficient = -coefficient;
    }
  }
  model.objectiveConstant = format == ModelFormat::kMps ? -offset : offset;
  takeSets(in, model);
  takeQuadraticObjective(in, path, model);
  takeWhereMpsStopped(in);
  // A misplaced ENDATA card makes CoinMpsIO stop before anything, and call that a success.
  if (format == ModelFormat::kMps && model.columns.empty()) {
    throw FileFault("the MPS reader found no columns in it.");
  }
  requireFinite(model.objectiveConstant, [] { return std::string("the objective constant"); });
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

// The child's exit status when memory ran out.
constexpr int kChildOutOfMemory = 3;

// What the child tells, after the model, of an OBJSENSE MAX section.
enum class ObjsenseMax : char { kNotIgnored = 0, kIgnored = 1, kUnknown = 2 };

// CoinMpsIO reads past an OBJSENSE MAX section and says so only on its standard output, which in
// the child goes to a file of its own: the model it holds would be minimised. Where that output
// could not be kept or read back, nothing tells.
ObjsenseMax objsenseMax(int printedFd) {
  std::fflush(stdout);
  std::cout.flush();
  if (printedFd < 0 || ::lseek(printedFd, 0, SEEK_SET) != 0) {
    return ObjsenseMax::kUnknown;
  }
  std::string printed;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(printedFd, buffer, sizeof buffer)) > 0) {
    printed.append(buffer, static_cast<std::size_t>(n));
  }
  if (n < 0) {
    return ObjsenseMax::kUnknown;
  }
  return printed.find("MAX found after OBJSENSE") != std::string::npos ? ObjsenseMax::kIgnored
                                                                       : ObjsenseMax::kNotIgnored;
}

// The child: the reader's outcome, then what it did with an OBJSENSE MAX section.
[[noreturn]] void readAndExit(const std::string& path, ModelFormat format, int pipeFd,
                              const ReaderSeams& seams) {
  const int printedFd = ::memfd_create("dvnhost-reader-output", 0);
  if (printedFd >= 0) {
    ::dup2(printedFd, STDOUT_FILENO);
  }
  const int devNull = ::open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    ::dup2(devNull, STDERR_FILENO);
  }
  int status = 0;
  try {
    if (seams.inChild) {
      seams.inChild();
    }
    WireWriter out(pipeFd);
    const auto finish = [&out, printedFd, format] {
      out.put(format == ModelFormat::kMps ? objsenseMax(printedFd) : ObjsenseMax::kNotIgnored);
      out.flush();
      ::_exit(0);
    };
    writeModelRead(path, format, out, finish);
    finish();
  } catch (const std::bad_alloc&) {
    status = kChildOutOfMemory;
  } catch (...) {
    status = 1;
  }
  ::_exit(status);
}

// A maximisation is never minimised: a file whose OBJSENSE MAX section the reader may have
// ignored unseen is refused as well.
kelRec takeModelRead(WireReader& in, ModelFormat format, const std::string& path) {
  kelRec model = takeModel(in, format, path);
  switch (in.get<ObjsenseMax>()) {
    case ObjsenseMax::kNotIgnored:
      return model;
    case ObjsenseMax::kIgnored:
      throw InputError(cannotRead(path) +
                       ": the MPS reader ignores its OBJSENSE MAX section; give the model as a "
                       "minimisation or in LP format.");
    default:
      throw InputError(cannotRead(path) +
                       ": the messages of the MPS reader, which tell whether it ignores an "
                       "OBJSENSE MAX section, could not be kept.");
  }
}

using Clock = std::chrono::steady_clock;
using Seconds = ReaderLimits::Seconds;

std::string secondsText(Seconds time) {
  std::ostringstream text;
  text << std::setprecision(3) << time.count() << " seconds";
  return text.str();
}

// The processor time the child has used, user and system.
std::optional<Seconds> processorTimeOf(pid_t pid) {
  clockid_t clock = 0;
  timespec used{};
  if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0) {
    return std::nullopt;
  }
  return Seconds(static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9);
}

// The bytes the child's reads have returned; empty where the system does not show them.
std::optional<std::uint64_t> bytesReadBy(pid_t pid) {
  std::ifstream counters("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (counters >> key >> value) {
    if (key == "rchar:") {
      return value;
    }
  }
  return std::nullopt;
}

// Watches the child while its pipe brings nothing, and gives it up past its limits.
class ChildWatch : public WireWatch {
 public:
  ChildWatch(pid_t pid, const ReaderLimits& limits)
      : pid_(pid), limits_(limits), lastCheck_(Clock::now()) {}

  void arrived() override { sent_ = true; }

  void waitedInVain() override {
    const std::optional<std::uint64_t> bytesRead = bytesReadBy(pid_);
    const Seconds processorTime = processorTimeOf(pid_).value_or(processorTime_);
    const bool readMore = bytesRead && *bytesRead != bytesRead_;
    const bool busy = processorTime != processorTime_;
    // Where its reads cannot be seen, its processor time is all that shows it at work.
    if (sent_ || readMore || (busy && !bytesRead)) {
      processorTimeAtProgress_ = processorTime;
    }
    // A wait counts for little more than it was meant to last, so that a machine that stood
    // still (suspended, or the whole program stopped) stops no reader.
    const Clock::time_point now = Clock::now();
    idle_ = sent_ || readMore || busy ? Seconds(0)
                                      : idle_ + std::min<Seconds>(now - lastCheck_, kLongestWait);
    lastCheck_ = now;
    sent_ = false;
    bytesRead_ = bytesRead.value_or(bytesRead_);
    processorTime_ = processorTime;
    requireWithinLimits();
  }

 private:
  static constexpr Seconds kLongestWait{1.0};

  void requireWithinLimits() const {
    constexpr double kMegabyte = 1024.0 * 1024.0;
    const Seconds allowed =
        limits_.processorTime +
        limits_.processorTimePerMegabyteRead * (static_cast<double>(bytesRead_) / kMegabyte);
    if (processorTime_ - processorTimeAtProgress_ > allowed) {
      throw FileFault("the reader made no progress in " + secondsText(allowed) +
                      " of processor time and was stopped.");
    }
    if (idle_ > limits_.stoppedTime) {
      throw FileFault("the reader made no progress and used no processor time for " +
                      secondsText(limits_.stoppedTime) + " and was stopped.");
    }
  }

  pid_t pid_;
  ReaderLimits limits_;
  bool sent_ = false;
  std::uint64_t bytesRead_ = 0;
  Seconds processorTime_{0};
  Seconds processorTimeAtProgress_{0};
  Seconds idle_{0};
  Clock::time_point lastCheck_;
};

// The reading child, stopped and waited for whatever the parent does with its output.
class ReaderChild {
 public:
  ReaderChild(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  ~ReaderChild() {
    if (!waited_) {
      ::kill(pid_, SIGKILL);
      closePipe();
      waitBlocking();
    }
  }
  ReaderChild(const ReaderChild&) = delete;
  ReaderChild& operator=(const ReaderChild&) = delete;

  // Once the child has closed its end of the pipe it is exiting, unless the reader closed the
  // pipe itself: it gets a moment, then it is stopped. Empty when it had to be stopped.
  std::optional<int> statusAfterClose() {
    constexpr std::chrono::seconds kExitGrace{10};
    closePipe();
    if (!exitedWithin(kExitGrace)) {
      ::kill(pid_, SIGKILL);
      waitBlocking();
      stoppedHere_ = true;
    }
    return stoppedHere_ ? std::nullopt : std::optional<int>(status_);
  }

 private:
  void closePipe() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

  bool reaped() {
    if (!waited_) {
      const pid_t ended = ::waitpid(pid_, &status_, WNOHANG);
      waited_ = ended == pid_ || (ended < 0 && errno != EINTR);
    }
    return waited_;
  }

  // Woken by the child's exit through a descriptor of the process where the system gives one;
  // otherwise it looks every millisecond.
  bool exitedWithin(std::chrono::milliseconds grace) {
    const Clock::time_point deadline = Clock::now() + grace;
    const int exitFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    while (!reaped() && Clock::now() < deadline) {
      if (exitFd >= 0) {
        pollfd exited{exitFd, POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        (void)::poll(&exited, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (exitFd >= 0) {
      ::close(exitFd);
    }
    return waited_;
  }

  void waitBlocking() {
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
  }

  pid_t pid_;
  int fd_;
  int status_ = 0;
  bool waited_ = false;
  bool stoppedHere_ = false;
};

bool exitedWell(std::optional<int> status) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Why the stream from a child that closed it stopped short.
std::string whyStreamEnded(std::optional<int> status) {
  if (status && WIFSIGNALED(*status)) {
    const int signal = WTERMSIG(*status);
    const char* name = ::sigabbrev_np(signal);
    return "the reader stopped on signal " + std::to_string(signal) +
           (name != nullptr ? std::string(" (SIG") + name + ")" : std::string()) +
           " reading this file.";
  }
  return "the file is malformed.";
}

std::string notStarted(const char* call, int error) {
  return std::string("its reader's process could not be started (") + call + ": " +
         std::system_category().message(error) + ").";
}

// The program waits while its child reads, so the child starts on the processor the program
// was using: the system would place it beside another process when every processor is busy, and
// the program would find its own taken when it wakes. Then it is free to move again.
void startOnProcessor(int processor) {
  cpu_set_t allowed;
  if (processor < 0 || processor >= CPU_SETSIZE ||
      ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return;
  }
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(processor, &only);
  if (::sched_setaffinity(0, sizeof only, &only) == 0) {
    (void)::sched_setaffinity(0, sizeof allowed, &allowed);
  }
}

// CoinUtils' readers crash or hang on some malformed files, and neither must take the program
// down: a child process reads the file and streams what the reader holds to this process, which
// checks it and builds the model. Without a child the file is not read: in this process a reader
// could end it, or hang it for ever.
kelRec readThroughChild(const std::string& path, ModelFormat format, const ReaderLimits& limits,
                        const ReaderSeams& seams) {
  int fds[2];
  if (::pipe(fds) != 0) {
    throw FileFault(notStarted("pipe", errno));
  }
  // A larger pipe lets the child run ahead: each hand-over between the two processes waits for
  // the scheduler, which on a busy machine costs more than the copy. The default stays if refused.
  (void)::fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
  std::cout.flush();
  std::fflush(nullptr);
  const int programProcessor = ::sched_getcpu();
  const pid_t pid = seams.startChild ? seams.startChild() : ::fork();
  if (pid == 0) {
    startOnProcessor(programProcessor);
    ::close(fds[0]);
    readAndExit(path, format, fds[1], seams);
  }
  const int startError = errno;
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    throw FileFault(notStarted("fork", startError));
  }
  ReaderChild child(pid, fds[0]);
  ChildWatch watch(pid, limits);
  WireReader in(fds[0], watch);
  try {
    kelRec model = takeModelRead(in, format, path);
    if (!in.atEnd() || !exitedWell(child.statusAfterClose())) {
      throw WireEnd();
    }
    return model;
  } catch (const WireEnd&) {
    const std::optional<int> status =
        in.writerClosed() ? child.statusAfterClose() : std::optional<int>();
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == kChildOutOfMemory) {
      throw std::bad_alloc();
    }
    throw FileFault(in.writerClosed() ? whyStreamEnded(status) : "the file is malformed.");
  }
}

}  // namespace

kelRec readModel(const std::string& path, const ReaderLimits& limits, const ReaderSeams& seams) {
  const ModelFormat format = formatOf(path);
  requireReadableFile(path);
  try {
    if (format == ModelFormat::kLp) {
      requireLpEnd(path);
    }
    return readThroughChild(path, format, limits, seams);
  } catch (const FileFault& e) {
    throw InputError(cannotRead(path) + ": " + e.what());
  }
}

}  // namespace host
