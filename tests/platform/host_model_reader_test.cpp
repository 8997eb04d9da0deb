// The stand-in host program's model reading: MPS and LP files through CoinUtils into a kelRec.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "heap_settings.h"
#include "host_reader_seams.h"
#include "input_error.h"
#include "kel_rec.h"
#include "model_reader.h"
#include "support/cover_model.h"

namespace {
std::atomic<bool> memoryFilesFail{false};
}  // namespace

// The program's reader makes its memory files through this definition, which a test makes fail
// as a system without them would.
extern "C" int memfd_create(const char* name, unsigned int flags) noexcept {
  if (memoryFilesFail) {
    errno = ENOSYS;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_memfd_create, name, flags));
}

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Type = kelRec::ColumnType;
using Sense = kelRec::RowSense;

constexpr double kInf = kelRec::kInfinity;

std::string dataFile(const std::string& name) {
  return std::string(DVN_TEST_DATA_DIR) + "/" + name;
}

std::vector<std::string> columnNames(const kelRec& model) {
  std::vector<std::string> names;
  for (const kelRec::Column& column : model.columns) {
    names.push_back(column.name);
  }
  return names;
}

std::vector<Type> columnTypes(const kelRec& model) {
  std::vector<Type> types;
  for (const kelRec::Column& column : model.columns) {
    types.push_back(column.type);
  }
  return types;
}

MATCHER_P3(RowIs, sense, rhs, range, "") {
  return arg.sense == sense && arg.rhs == rhs && arg.range == range;
}

MATCHER_P2(BoundsAre, lower, upper, "") {
  return arg.lower == lower && arg.upper == upper;
}

TEST(HostModelReader, FixedMpsGivesColumnsRowsOfEverySenseAndTheObjectiveConstant) {
  const kelRec model = host::readModel(dataFile("ranged_lp.mps"));
  EXPECT_EQ(model.name, "RANGEDLP");
  EXPECT_EQ(model.objectiveName, "COST");
  EXPECT_THAT(columnNames(model), ElementsAre("X1", "X2", "X3", "X4"));
  EXPECT_THAT(model.columns,
              ElementsAre(BoundsAre(0, 4), BoundsAre(-1, 1), BoundsAre(0, 10), BoundsAre(0, kInf)));
  EXPECT_THAT(columnTypes(model), ::testing::Each(Type::kContinuous));
  EXPECT_THAT(model.objective, ElementsAre(1, 2, -3, 3));
  // The objective row's right-hand side -5 is the constant 5.
  EXPECT_EQ(model.objectiveConstant, 5);
  EXPECT_FALSE(model.maximise);
  // RNG is an L row of right-hand side 8 with range 3: between 5 and 8.
  EXPECT_THAT(model.rows,
              ElementsAre(RowIs(Sense::kLessEqual, 4, 0), RowIs(Sense::kGreaterEqual, 1, 0),
                          RowIs(Sense::kEqual, 7, 0), RowIs(Sense::kRanged, 5, 3)));
  EXPECT_EQ(model.rows[2].name, "MYEQN");
  EXPECT_THAT(model.rows[2].columns, ElementsAre(1, 2));
  EXPECT_THAT(model.rows[2].values, ElementsAre(-1, 1));
  EXPECT_TRUE(model.quadraticObjective.empty());
  EXPECT_TRUE(model.sets.empty());
}

TEST(HostModelReader, FreeMpsTakesLongNames) {
  const kelRec model = host::readModel(dataFile("free_names.mps"));
  EXPECT_EQ(model.name, "free_format_example");
  EXPECT_THAT(columnNames(model), ElementsAre("ship_from_plant_a", "ship_from_plant_b"));
  ASSERT_EQ(model.rows.size(), 3u);
  EXPECT_EQ(model.rows[0].name, "capacity_of_plant");
  EXPECT_THAT(model.rows[2], RowIs(Sense::kEqual, 1, 0));
  EXPECT_THAT(model.columns[1], BoundsAre(0, 3));
}

TEST(HostModelReader, MpsIntegerBinarySemiContinuousColumnsAndSets) {
  const kelRec model = host::readModel(dataFile("mip_sos.mps"));
  EXPECT_THAT(columnNames(model), ElementsAre("ITEMS", "FLAG", "PARTA", "PARTB", "EXTRA"));
  EXPECT_THAT(columnTypes(model), ElementsAre(Type::kInteger, Type::kBinary, Type::kContinuous,
                                              Type::kContinuous, Type::kSemiContinuous));
  EXPECT_THAT(model.columns[4], BoundsAre(1.5, 4));
  ASSERT_EQ(model.sets.size(), 1u);
  EXPECT_EQ(model.sets[0].type, 1);
  EXPECT_THAT(model.sets[0].columns, ElementsAre(2, 3));
  EXPECT_THAT(model.sets[0].weights, ElementsAre(1, 2));
}

TEST(HostModelReader, MpsQuadraticObjectiveBecomesCoefficientsOfColumnProducts) {
  const kelRec model = host::readModel(dataFile("quadratic.mps"));
  // QUADOBJ gives one triangle of Q in c'x + 1/2 x'Qx: 2 x^2 + 2 x y + 4 y^2 over 2.
  std::vector<std::tuple<int, int, double>> terms;
  for (const kelRec::QuadraticTerm& term : model.quadraticObjective) {
    terms.emplace_back(term.first, term.second, term.value);
  }
  EXPECT_THAT(terms,
              ElementsAre(std::tuple{0, 0, 1.0}, std::tuple{0, 1, 1.0}, std::tuple{1, 1, 2.0}));
  EXPECT_THAT(model.objective, ElementsAre(-1, -1));
  EXPECT_EQ(model.objectiveConstant, 2.5);
}

TEST(HostModelReader, CommentsAndBlankLinesAfterEndataLeaveAGzippedFileWhole) {
  const kelRec model = host::readModel(dataFile("comments_after_endata.mps.gz"));
  EXPECT_EQ(model.name, "TRAILING");
  EXPECT_THAT(columnNames(model), ElementsAre("X", "Y"));
  EXPECT_THAT(model.objective, ElementsAre(1, 2));
  ASSERT_EQ(model.rows.size(), 1u);
  EXPECT_THAT(model.rows[0], RowIs(Sense::kLessEqual, 3, 0));
}

TEST(HostModelReader, LpMaximisationKeepsItsSenseCoefficientsAndConstant) {
  const kelRec model = host::readModel(dataFile("production.lp"));
  EXPECT_EQ(model.name, "production");
  EXPECT_EQ(model.objectiveName, "profit");
  EXPECT_TRUE(model.maximise);
  EXPECT_THAT(columnNames(model), ElementsAre("batches", "extra", "alt_a", "alt_b", "setup"));
  EXPECT_THAT(model.objective, ElementsAre(5, 4, 3, 2, -2));
  EXPECT_EQ(model.objectiveConstant, 1.5);
  EXPECT_THAT(columnTypes(model), ElementsAre(Type::kInteger, Type::kContinuous, Type::kContinuous,
                                              Type::kContinuous, Type::kBinary));
  EXPECT_THAT(model.columns[0], BoundsAre(0, 3));
  ASSERT_EQ(model.rows.size(), 5u);
  EXPECT_THAT(model.rows[0], RowIs(Sense::kLessEqual, 9, 0));
  EXPECT_THAT(model.rows[4], RowIs(Sense::kGreaterEqual, 1, 0));
  ASSERT_EQ(model.sets.size(), 1u);
  EXPECT_THAT(model.sets[0].columns, ElementsAre(2, 3));
  EXPECT_THAT(model.sets[0].weights, ElementsAre(1, 2));
}

TEST(HostModelReader, LpSemiContinuousColumnsStaySemiContinuous) {
  const kelRec model = host::readModel(dataFile("semicont.lp"));
  EXPECT_THAT(columnNames(model), ElementsAre("x", "y"));
  EXPECT_THAT(columnTypes(model), ElementsAre(Type::kSemiContinuous, Type::kContinuous));
  EXPECT_THAT(model.columns[0], BoundsAre(0.5, 3));
}

// A free MPS file of more columns and rows than one batch of the reader's stream carries: column
// j is named C<j> with up to 19 more x (so that some names are longer than a string holds in
// place), has upper bound j + 0.5, objective coefficient j + 1 and the entry j + 2 in row
// j % kRows; row i is named R<i> and is at most i. The entries named in faults are written as
// a number too large for a double.
class ManyBatchesFile {
 public:
  static constexpr int kColumns = 2100;
  static constexpr int kRows = 1030;

  explicit ManyBatchesFile(std::vector<std::string> overflowing = {})
      : path_(::testing::TempDir() + "many_batches_" + std::to_string(::getpid()) + ".mps") {
    std::ofstream file(path_);
    file << "NAME MANY\nROWS\n N COST\n";
    for (int i = 0; i < kRows; ++i) {
      file << " L " << rowName(i) << "\n";
    }
    file << "COLUMNS\n";
    const auto value = [&overflowing](const std::string& entry, double number) {
      const bool overflows =
          std::find(overflowing.begin(), overflowing.end(), entry) != overflowing.end();
      return overflows ? std::string("1e999") : std::to_string(number);
    };
    for (int j = 0; j < kColumns; ++j) {
      const std::string column = columnName(j);
      file << " " << column << " COST " << value(column + " COST", j + 1) << " "
           << rowName(j % kRows) << " " << value(column + " " + rowName(j % kRows), j + 2) << "\n";
    }
    file << "RHS\n";
    for (int i = 0; i < kRows; ++i) {
      file << " RHS " << rowName(i) << " " << i << "\n";
    }
    file << "BOUNDS\n";
    for (int j = 0; j < kColumns; ++j) {
      file << " UP BND " << columnName(j) << " " << j + 0.5 << "\n";
    }
    file << "ENDATA\n";
  }
  ~ManyBatchesFile() { std::remove(path_.c_str()); }
  ManyBatchesFile(const ManyBatchesFile&) = delete;
  ManyBatchesFile& operator=(const ManyBatchesFile&) = delete;

  const std::string& path() const { return path_; }
  static std::string columnName(int j) {
    return "C" + std::to_string(j) + std::string(j % 20, 'x');
  }
  static std::string rowName(int i) { return "R" + std::to_string(i); }

 private:
  std::string path_;
};

TEST(HostModelReader, ColumnsAndRowsOfManyBatchesArriveInPlaceAtTheirSize) {
  using File = ManyBatchesFile;
  const File file;
  const kelRec model = host::readModel(file.path());
  ASSERT_EQ(model.columns.size(), std::size_t{File::kColumns});
  ASSERT_EQ(model.rows.size(), std::size_t{File::kRows});
  for (int j = 0; j < File::kColumns; ++j) {
    EXPECT_EQ(model.columns[j].name, File::columnName(j));
    EXPECT_THAT(model.columns[j], BoundsAre(0, j + 0.5)) << j;
    EXPECT_EQ(model.objective[j], j + 1) << j;
  }
  for (int i = 0; i < File::kRows; ++i) {
    const kelRec::Row& row = model.rows[i];
    EXPECT_EQ(row.name, File::rowName(i));
    EXPECT_THAT(row, RowIs(Sense::kLessEqual, i, 0)) << i;
    std::vector<int> columns;
    std::vector<double> values;
    for (int j = i; j < File::kColumns; j += File::kRows) {
      columns.push_back(j);
      values.push_back(j + 2);
    }
    EXPECT_EQ(row.columns, columns) << i;
    EXPECT_EQ(row.values, values) << i;
  }
  // Nothing is held beyond the model: it stays beside the solver all the solve.
  EXPECT_EQ(model.columns.capacity(), model.columns.size());
  EXPECT_EQ(model.objective.capacity(), model.objective.size());
  EXPECT_EQ(model.rows.capacity(), model.rows.size());
}

TEST(HostModelReader, TheFirstFaultOfAFileOfManyBatchesIsTheOneReported) {
  using File = ManyBatchesFile;
  const std::string late = File::columnName(2050);
  const std::string early = File::columnName(1500);
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      // Columns are checked before rows, each in file order.
      {{late + " COST", early + " COST"},
       "the objective coefficient of column \"" + early + "\" is infinite."},
      {{early + " " + File::rowName(1500 % File::kRows), late + " COST"},
       "the objective coefficient of column \"" + late + "\" is infinite."},
      {{late + " " + File::rowName(2050 % File::kRows),
        early + " " + File::rowName(1500 % File::kRows)},
       "the coefficient of column \"" + early + "\" in row \"" + File::rowName(470) +
           "\" is infinite."},
  };
  for (const auto& [overflowing, message] : cases) {
    const File file(overflowing);
    try {
      host::readModel(file.path());
      ADD_FAILURE() << message << ": read";
    } catch (const host::InputError& e) {
      EXPECT_THAT(e.what(), HasSubstr(message));
    }
  }
}

struct BadFile {
  std::string path;
  std::string message;
};

// A model file that cannot be opened is refused with the reason, before anything is read.
TEST(HostModelReader, AFileThatCannotBeOpenedIsRefusedWithTheReason) {
  const std::string folder = ::testing::TempDir() + "unopened-" + std::to_string(getpid());
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((folder + "/folder.mps").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((folder + "/fifo.lp").c_str(), 0600), 0);
  ASSERT_EQ(symlink("nowhere.mps", (folder + "/dangling.mps").c_str()), 0);
  const std::vector<BadFile> cases = {
      {dataFile("no_such_model.mps"), "No such file or directory"},
      {folder + "/dangling.mps", "No such file or directory"},
      {dataFile("ranged_lp.mps/model.mps"), "Not a directory"},
      {folder + "/folder.mps", "it is a directory"},
      {folder + "/fifo.lp", "it is not a regular file"},
  };
  for (const BadFile& c : cases) {
    try {
      host::readModel(c.path);
      ADD_FAILURE() << c.path << ": read";
    } catch (const host::InputError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot open model file \"" + c.path + "\": " + c.message + ".");
    }
  }
  for (const char* name : {"folder.mps", "fifo.lp", "dangling.mps", ""}) {
    std::remove((folder + "/" + name).c_str());
  }
}

TEST(HostModelReader, BadFilesGiveAOneLineMessageAndNeverACrashOrHang) {
  const std::vector<BadFile> cases = {
      {dataFile("no_such_model.mps"), "Cannot open model file"},
      {dataFile("."), "Unknown model file type"},
      {dataFile("production.txt"), "Unknown model file type"},
      {DVN_TEST_DATA_DIR, "Unknown model file type"},
      {dataFile("garbage.mps"), "Unknown image THIS IS NOT AN MPS FILE at line 1"},
      // CoinLpIO crashes on the first file and never finishes the second: neither reaches it.
      {dataFile("missing_end.lp"), "missing_end.lp\": the file does not end with the End keyword."},
      {dataFile("endless_binaries.lp"),
       "endless_binaries.lp\": the file does not end with the End keyword."},
      {dataFile("bad_term.lp"), "illegal character '*'"},
      // CoinMpsIO would minimise this maximisation.
      {dataFile("objsense_max.mps"), "the MPS reader ignores its OBJSENSE MAX section"},
      // CoinMpsIO stops at a cone section, after the quadratic objective too.
      {dataFile("cone.mps"),
       "the MPS reader would drop its CSECTION section at line 17 and everything after it."},
      {dataFile("quadratic_cone.mps"), "would drop its CSECTION section at line 16"},
      // CoinMpsIO ends at the first ENDATA card: what follows would be lost, gzipped or not.
      {dataFile("quadobj_after_endata.mps"),
       "quadobj_after_endata.mps\": the MPS reader would drop its QUADOBJ section at line 18, "
       "after its ENDATA line 15, and everything after it."},
      {dataFile("quadobj_after_endata.mps.gz"),
       "would drop its QUADOBJ section at line 18, after its ENDATA line 15,"},
      {dataFile("quadratic_endata_cone.mps"),
       "would drop its CSECTION section at line 16, after its ENDATA line 15,"},
      // CoinMpsIO reads a number too large for a double as the largest one; CoinLpIO as infinite.
      {dataFile("overflow_coefficient.mps"),
       "overflow_coefficient.mps\": the coefficient of column \"X\" in row \"LIM\" is infinite."},
      {dataFile("overflow_objective.mps"),
       "overflow_objective.mps\": the objective coefficient of column \"X\" is infinite."},
      {dataFile("overflow_constant.mps"),
       "overflow_constant.mps\": the objective constant is infinite."},
      {dataFile("overflow_quadratic.mps"),
       "the quadratic objective coefficient of columns \"X\" and \"X\" is infinite."},
      // The line the reader could not take comes before its giving up.
      {dataFile("bad_row_type.mps"),
       "bad_row_type.mps\": Bad image at line 6 <  Q  LIM >; Returning as too many errors."},
      // A misplaced ENDATA: CoinMpsIO takes nothing from the file, or crashes on sizes it never
      // set (in the child); either way the file is refused.
      {dataFile("endata_first.mps"), "endata_first.mps\": the "},
      // A NaN right-hand side would leave the row free; infinite coefficients, a NaN objective.
      {dataFile("nan_rhs.lp"), "nan_rhs.lp\": the lower bound of row \"need\" is NaN."},
      {dataFile("infinite_coefficient.lp"),
       "the coefficient of column \"x\" in row \"need\" is infinite."},
      {dataFile("infinite_objective.lp"),
       "infinite_objective.lp\": the objective coefficient of column \"x\" is infinite."},
      // The file's bytes are shown escaped and cut short.
      {dataFile("garbled.mps"), "Unknown image GARBLED\\x9b2J\\xff\\xfe\u00e9AAAA"},
  };
  for (const BadFile& bad : cases) {
    try {
      host::readModel(bad.path);
      ADD_FAILURE() << bad.path << " was read";
    } catch (const host::InputError& e) {
      const std::string message = e.what();
      EXPECT_THAT(message, HasSubstr(bad.message)) << bad.path;
      EXPECT_EQ(message.find('\n'), std::string::npos) << bad.path;
      EXPECT_LT(message.size(), 300u) << bad.path;
      EXPECT_TRUE(std::none_of(message.begin(), message.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20;
      })) << bad.path;
    }
  }
}

// The reader's child process: a sound file read, then what a failure of the child leaves behind.
class HostModelReaderChild : public ::testing::Test {
 protected:
  static std::string soundFile() { return dataFile("ranged_lp.mps"); }

  static int openDescriptors() {
    int count = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
      while (::readdir(fds) != nullptr) {
        ++count;
      }
      ::closedir(fds);
    }
    return count;
  }

  // The refusal readModel gave, or "read" when it read the file.
  static std::string outcome(const host::ReaderLimits& limits,
                             const host::testing::ReaderSeams& seams) {
    const host::testing::ScopedReaderSeams inPlace(seams);
    try {
      host::readModel(soundFile(), limits);
      return "read";
    } catch (const host::InputError& e) {
      return e.what();
    }
  }

  // After a failure: no child left behind, no descriptor kept, and the next file reads.
  void expectNothingLeft() const {
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(openDescriptors(), descriptorsBefore_);
    EXPECT_THAT(columnNames(host::readModel(soundFile())), ElementsAre("X1", "X2", "X3", "X4"));
  }

 private:
  int descriptorsBefore_ = openDescriptors();
};

// Raised in the child with no core file: SIGSEGV and SIGFPE are the sanitizers' to report.
void endOnSignal(int signal) {
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::raise(signal);
}

TEST_F(HostModelReaderChild, AReaderEndedBySignalIsReportedWithTheSignal) {
  for (const auto& [signal, name] : std::vector<std::pair<int, std::string>>{
           {SIGABRT, "6 (SIGABRT)"}, {SIGKILL, "9 (SIGKILL)"}, {SIGTERM, "15 (SIGTERM)"}}) {
    host::testing::ReaderSeams seams;
    seams.inChild = [signal] { endOnSignal(signal); };
    EXPECT_EQ(outcome({}, seams), "Cannot read model file \"" + soundFile() +
                                      "\": the reader stopped on signal " + name +
                                      " reading this file.");
    expectNothingLeft();
  }
}

// The bytes of the address space the process uses, read without taking memory.
rlim_t addressSpaceUsed() {
  char text[64] = {};
  const int fd = ::open("/proc/self/statm", O_RDONLY);
  if (fd >= 0) {
    (void)!::read(fd, text, sizeof text - 1);
    ::close(fd);
  }
  return std::strtoull(text, nullptr, 10) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// The child's heap as the program sets it up, and its memory held to room bytes more than it
// holds, whatever room the tests before left free in its heap: that room is taken first (and
// never given back: the child ends after its read).
void limitMemoryTo(std::size_t room) {
  host::prepareHeap();
  rlimit limit{};
  ::getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = addressSpaceUsed();
  ::setrlimit(RLIMIT_AS, &limit);
  constexpr std::size_t kBlock = 64 << 10;
  while (std::malloc(kBlock) != nullptr) {
  }
  limit.rlim_cur = addressSpaceUsed() + room;
  ::setrlimit(RLIMIT_AS, &limit);
}

// A cover LP of 40,000 columns in a file of its own.
class CoverFile {
 public:
  CoverFile() : path_(::testing::TempDir() + "cover_" + std::to_string(::getpid()) + ".mps") {
    support::writeCoverModel(path_, 40000);
  }
  ~CoverFile() { std::remove(path_.c_str()); }
  CoverFile(const CoverFile&) = delete;
  CoverFile& operator=(const CoverFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Memory that runs out in the reader is memory that ran out, wherever it strikes: also where
// CoinMpsIO uses a block it asked for without looking whether it got it, which faults.
TEST_F(HostModelReaderChild, MemoryThatRunsOutInTheReaderIsNeverABadFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#endif
  const CoverFile file;
  int outOfMemory = 0;
  for (std::size_t room = 0; room <= (std::size_t{8} << 20); room += 256 << 10) {
    host::testing::ReaderSeams seams;
    seams.inChild = [room] { limitMemoryTo(room); };
    const host::testing::ScopedReaderSeams inPlace(seams);
    try {
      host::readModel(file.path());
    } catch (const std::bad_alloc&) {
      ++outOfMemory;
    } catch (const host::InputError& e) {
      ADD_FAILURE() << room << " bytes: " << e.what();
    }
  }
  EXPECT_GT(outOfMemory, 0);
  expectNothingLeft();
}

TEST_F(HostModelReaderChild, AReaderThatCannotBeStartedIsRefusedNotReadInThisProcess) {
  host::testing::ReaderSeams noFork;
  noFork.startChild = [] {
    errno = EAGAIN;
    return pid_t{-1};
  };
  EXPECT_EQ(outcome({}, noFork),
            "Cannot read model file \"" + soundFile() +
                "\": its reader's process could not be started (fork: Resource temporarily "
                "unavailable).");
  expectNothingLeft();

  // No descriptor is left for the pipe.
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  const rlimit few{static_cast<rlim_t>(openDescriptors() + 8), files.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  std::vector<int> fillers;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) {
    fillers.push_back(fd);
  }
  const std::string noPipe = outcome({}, {});
  for (const int fd : fillers) {
    ::close(fd);
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
  EXPECT_EQ(noPipe, "Cannot read model file \"" + soundFile() +
                        "\": its reader's process could not be started (pipe: Too many open "
                        "files).");
  expectNothingLeft();
}

// The child keeps its MPS reader's messages to see whether the reader ignored an OBJSENSE MAX
// section; without them a maximisation could be minimised unseen, so the MPS file is refused. An
// LP file needs no such look.
TEST_F(HostModelReaderChild, AnMpsFileIsRefusedWhenItsReadersMessagesCannotBeKept) {
  memoryFilesFail = true;
  const std::string mps = outcome({}, {});
  const std::string lp = [] {
    try {
      return std::to_string(host::readModel(dataFile("production.lp")).columns.size());
    } catch (const host::InputError& e) {
      return std::string(e.what());
    }
  }();
  memoryFilesFail = false;
  EXPECT_EQ(mps, "Cannot read model file \"" + soundFile() +
                     "\": the messages of the MPS reader, which tell whether it ignores an "
                     "OBJSENSE MAX section, could not be kept.");
  EXPECT_EQ(lp, "5");
  expectNothingLeft();
}

// The child starts where the program runs, and is then left the program's own processors: not
// held to one, which would keep it from running beside the program on an idle machine.
TEST_F(HostModelReaderChild, TheReaderRunsOnTheProcessorsTheProgramMayUse) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int processor = 0; processor < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++processor) {
    if (CPU_ISSET(processor, &all)) {
      CPU_SET(processor, &two);
    }
  }
  if (CPU_COUNT(&two) < 2) {
    GTEST_SKIP() << "one processor: a child held to it could not be told apart";
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);
  host::testing::ReaderSeams seams;
  seams.inChild = [two] {
    cpu_set_t mine;
    if (::sched_getaffinity(0, sizeof mine, &mine) != 0 || !CPU_EQUAL(&mine, &two)) {
      ::_exit(3);
    }
  };
  const std::string result = outcome({}, seams);
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(result, "read");
  expectNothingLeft();
}

using Seconds = host::ReaderLimits::Seconds;

double processorSeconds() {
  timespec used{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

void useProcessor(double seconds) {
  const double until = processorSeconds() + seconds;
  while (processorSeconds() < until) {
  }
}

// Reads bytes as a reader does, from a file of its own.
void readBytes(std::size_t count) {
  static const int zeros = ::open("/dev/zero", O_RDONLY);
  std::vector<char> bytes(count);
  ASSERT_EQ(::read(zeros, bytes.data(), count), static_cast<ssize_t>(count));
}

struct ChildPace {
  const char* what;
  host::ReaderLimits limits;
  std::function<void()> inChild;
  std::string refusal;  // empty: the file is read
};

host::ReaderLimits limits(double processorTime, double perMegabyte, double stoppedTime) {
  return {Seconds(processorTime), Seconds(perMegabyte), Seconds(stoppedTime)};
}

TEST_F(HostModelReaderChild, AReaderIsGivenUpWhenItMakesNoProgressNotWhenItIsSlow) {
  const std::vector<ChildPace> cases = {
      {"loops", limits(0.3, 0, 600), [] { useProcessor(600); },
       "the reader made no progress in 0.3 seconds of processor time and was stopped."},
      {"sleeps", limits(600, 0, 0.5), [] { std::this_thread::sleep_for(std::chrono::hours(1)); },
       "the reader made no progress and used no processor time for 0.5 seconds and was stopped."},
      {"is stopped", limits(600, 0, 0.5), [] { ::raise(SIGSTOP); },
       "the reader made no progress and used no processor time for 0.5 seconds and was stopped."},
      // Slow, but reading as it goes: what a busy machine or a profiler makes of a large file.
      {"reads slowly", limits(600, 0, 0.5),
       [] {
         for (int k = 0; k < 60; ++k) {
           readBytes(1);
           std::this_thread::sleep_for(std::chrono::milliseconds(25));
         }
       },
       ""},
      {"works long between reads", limits(0.3, 0, 600),
       [] {
         for (int k = 0; k < 60; ++k) {
           readBytes(1);
           useProcessor(0.02);
         }
       },
       ""},
      // The work after the last read grows with what was read: 4 MB allow 0.3 + 4 * 0.3 seconds.
      {"works after reading much", limits(0.3, 0.3, 600),
       [] {
         readBytes(4 << 20);
         useProcessor(1.0);
       },
       ""},
      // Six seconds for a file of a few hundred bytes, with the limits a user gets.
      {"reads slowly with the usual limits",
       {},
       [] {
         for (int k = 0; k < 60; ++k) {
           readBytes(1);
           std::this_thread::sleep_for(std::chrono::milliseconds(100));
         }
       },
       ""},
  };
  for (const ChildPace& pace : cases) {
    host::testing::ReaderSeams seams;
    seams.inChild = pace.inChild;
    const std::string result = outcome(pace.limits, seams);
    if (pace.refusal.empty()) {
      EXPECT_EQ(result, "read") << pace.what;
    } else {
      EXPECT_EQ(result, "Cannot read model file \"" + soundFile() + "\": " + pace.refusal)
          << pace.what;
    }
    expectNothingLeft();
  }
}

}  // namespace
