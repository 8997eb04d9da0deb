// Reads arbitrary bytes as a model file through the host program's reader. Input: one byte
// choosing the format (even: MPS, odd: LP), then the file's contents.
//
// What must hold: the reader either returns a model or throws its one-line InputError; no crash,
// hang, leak or sanitizer report in this process. The reader tries each file in a child process
// first, because CoinUtils' readers can crash or hang on malformed input: a crash of that child, a
// sanitizer report whose first frame lies in CoinUtils, or a child stopped at the reader's time
// limit is the containment working; any other sanitizer report in the child is a finding.

#include <pthread.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <string_view>

#include "input_error.h"
#include "model_reader.h"

namespace {

// Shared with the reader's child processes: set when one of them had a sanitizer report.
std::atomic<int>* childReported = nullptr;

// Set in a child when the report names CoinUtils as the place of the fault.
bool faultInReaderLibrary = false;

// The first stack frame of a report that is no sanitizer interceptor.
std::string_view firstOwnFrame(std::string_view report) {
  for (std::size_t at = report.find("    #"); at != std::string_view::npos;
       at = report.find("    #", at + 1)) {
    const std::string_view frame = report.substr(at, report.find('\n', at) - at);
    if (frame.find("__interceptor_") == std::string_view::npos &&
        frame.find("__asan") == std::string_view::npos &&
        frame.find("__sanitizer") == std::string_view::npos) {
      return frame;
    }
  }
  return {};
}

void noteReportText(const char* report) {
  faultInReaderLibrary = firstOwnFrame(report).find("libCoinUtils") != std::string_view::npos;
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
  // The child ends with _exit: what it still holds then is no leak of the reader. Leaks of a read
  // that succeeds show in this process, which reads the file again.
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

}  // namespace

// CoinLpIO loses a few bytes of its own on some malformed files (lost_objective_name.lp of the
// corpus); that memory is the library's, beyond the reader's reach.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:CoinLpIO::readLp\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::perror("model_reader_fuzz: mmap");
    std::abort();
  }
  childReported = new (shared) std::atomic<int>(0);
  ::pthread_atfork(nullptr, nullptr, prepareChild);
  static ModelFiles modelFiles;
  files = &modelFiles;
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
    const kelRec model = host::readModel(path);
    (void)model;
  } catch (const host::InputError&) {
  }
  if (childReported->exchange(0) != 0) {
    std::fprintf(stderr,
                 "model_reader_fuzz: sanitizer report in the reader's child process (set "
                 "DVN_FUZZ_CHILD_REPORT=<path> and rerun this input to keep the report)\n");
    std::abort();
  }
  return 0;
}
