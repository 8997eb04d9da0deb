// Reads arbitrary bytes as a model file through the host program's reader and solves what it
// reads through the link library as the host program does, with small limits. Input: one byte
// choosing the format (even: MPS, odd: LP), then the file's contents.
//
// What must hold: the reader either returns a model or throws its InputError, whose message is
// one line of printable text; a model it returns goes through the host-side library, the adders
// and a short solve, which ends with a result code; no crash, hang, leak or sanitizer report in
// this process.
//
// The reader is fuzzed with its own limits: CoinUtils' readers crash, hang, overrun their arrays,
// make huge allocations and lose memory on malformed input (all seen in this target when it read
// in process alone), so the reader runs them in a child process that it watches, and the child
// streams what they read to this process, where the reader's own checks and the building of the
// model run and the coverage counts. The faults of CoinUtils that are known the reader refuses
// before the file reaches it (an LP file without End, which CoinLpIO crashes on or reads for
// ever). A crash of the child, a sanitizer report whose first frame lies in CoinUtils, or a child
// given up for making no progress is the containment working; any other sanitizer report in the
// child (in the code that streams the model) is a finding.

#include <fcntl.h>
#include <pthread.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xprs_testapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <string_view>

#include "input_error.h"
#include "kel_rec.h"
#include "link_library.h"
#include "model_reader.h"
#include "tovi/result_code.h"

namespace {

// Shared with the reader's child processes: set when one of them had a sanitizer report.
std::atomic<int>* childReported = nullptr;
// The first frame of that report outside the runtimes, for the finding's message.
char* childReportFrame = nullptr;
constexpr std::size_t kFrameRoom = 480;

// Set in a child when the report names CoinUtils as the place of the fault.
bool faultInReaderLibrary = false;

// Frames of the sanitizer and fuzzer runtimes and of the allocation functions they replace: the
// fault lies with whoever called them.
bool runtimeFrame(std::string_view frame) {
  for (const std::string_view mark :
       {"__interceptor_", "__asan", "__sanitizer", "__lsan", "fuzzer::", " in malloc ",
        " in calloc ", " in realloc ", " in free ", " in operator new", " in operator delete"}) {
    if (frame.find(mark) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// The first stack frame of a report that is not in the runtimes.
std::string_view firstOwnFrame(std::string_view report) {
  for (std::size_t at = report.find("    #"); at != std::string_view::npos;
       at = report.find("    #", at + 1)) {
    const std::string_view frame = report.substr(at, report.find('\n', at) - at);
    if (!runtimeFrame(frame)) {
      return frame;
    }
  }
  return {};
}

void noteReportText(const char* report) {
  const std::string_view frame = firstOwnFrame(report);
  faultInReaderLibrary = frame.find("libCoinUtils") != std::string_view::npos;
  const std::size_t length = std::min(frame.size(), kFrameRoom - 1);
  std::memcpy(childReportFrame, frame.data(), length);
  childReportFrame[length] = '\0';
}

void noteChildReport() {
  if (!faultInReaderLibrary) {
    childReported->store(1);
  }
  ::_exit(1);
}

// In a child: a native crash of the reader ends the child quietly, as without the fuzzer, while
// a sanitizer report is noted for the fuzzing process and ends the child without a crash file.
void prepareChild() {
  for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
    ::signal(signal, SIG_DFL);
  }
  // The child ends with _exit: what it still holds then is no leak of the reader. What the
  // reader's checks and the model lose shows in this process.
  __lsan_disable();
  __asan_set_error_report_callback(noteReportText);
  __sanitizer_set_death_callback(noteChildReport);
  if (const char* path = std::getenv("DVN_FUZZ_CHILD_REPORT")) {
    __sanitizer_set_report_path(path);
  }
}

struct ModelFiles {
  ModelFiles() {
    const char* dir = std::getenv("TMPDIR");
    const std::string stem = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") +
                             "/dvn_model_reader_fuzz_" + std::to_string(::getpid());
    mps = stem + ".mps";
    lp = stem + ".lp";
  }
  ~ModelFiles() {
    std::remove(mps.c_str());
    std::remove(lp.c_str());
  }
  std::string mps;
  std::string lp;
};

ModelFiles* files = nullptr;
host::LinkLibrary* library = nullptr;

// An input is a few kilobytes: a reader that makes no progress in a few seconds loops, and is
// given up well within the fuzzer's own time limit for an input.
const host::ReaderLimits kReaderLimits{host::ReaderLimits::Seconds(5),
                                       host::ReaderLimits::Seconds(0),
                                       host::ReaderLimits::Seconds(10)};

void requireOneLineOfText(const std::string& message) {
  for (const char c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      std::fprintf(stderr, "model_reader_fuzz: a control character in the message: %s\n",
                   message.c_str());
      std::abort();
    }
  }
}

// Small limits: the solve is there to reach the adders and the reading of results, not to finish.
void solveBriefly(kelRec& model) {
  model.limits.timeLimit = 0.5;
  model.limits.nodeLimit = 20;
  model.limits.iterationLimit = 2000;
  const host::LinkHandle link(*library);
  if (library->readyAPI(link.get(), &model) == tovi::kOk) {
    library->callSolver(link.get());
  }
}

}  // namespace

// The host-side library and the link each carry their own copy of the framework, as they would
// when built apart; the vtables of the exception classes that both export are the same
// definitions. Definitions of different sizes are still reported.
extern "C" const char* __asan_default_options() {
  return "detect_odr_violation=1";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>) + kFrameRoom, PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::perror("model_reader_fuzz: mmap");
    std::abort();
  }
  childReported = new (shared) std::atomic<int>(0);
  childReportFrame = static_cast<char*>(shared) + sizeof(std::atomic<int>);
  ::pthread_atfork(nullptr, nullptr, prepareChild);
  // The optimiser stand-in journals every call for the tests; over a long run that would grow
  // until the fuzzer reports running out of memory.
  xprs_test::setJournalling(false);
  // The solve log goes to standard output; the fuzzer reports on standard error.
  const int devNull = ::open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    ::dup2(devNull, STDOUT_FILENO);
    ::close(devNull);
  }
  static ModelFiles modelFiles;
  files = &modelFiles;
  static host::LinkLibrary linkLibrary(DVN_LINK_LIBRARY);
  library = &linkLibrary;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::string& path = data[0] % 2 == 0 ? files->mps : files->lp;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  try {
    kelRec model = host::readModel(path, kReaderLimits);
    solveBriefly(model);
  } catch (const host::InputError& e) {
    requireOneLineOfText(e.what());
  }
  if (childReported->exchange(0) != 0) {
    std::fprintf(stderr,
                 "model_reader_fuzz: sanitizer report in the reader's child process, first frame "
                 "outside the runtimes:\n%s\n(set DVN_FUZZ_CHILD_REPORT=<path> and rerun this "
                 "input to keep the report)\n",
                 childReportFrame);
    std::abort();
  }
  return 0;
}
