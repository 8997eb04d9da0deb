// The jobs a method worker runs (jobs.h).

#include "jobs.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/qp_jobs.h"

namespace xprs_engine {
namespace {

// The worker's check of its own process, step by step as its input names them, separated by ';'
// (tests of what ends a job and what reaches the engine).
void runProbeStep(const std::string& step, JobChannel& channel) {
  // Each step does one thing. pid sends 'p' with the process id, and ask forwards the engine's
  // answer to 'q' back as 'a'. wait polls every 5 ms until a stop is asked, and grow allocates
  // until allocation fails. abort, crash and throw each end the job in a different way. An unknown
  // step throws std::invalid_argument.
  if (step == "pid") {
    channel.send('p', std::to_string(::getpid()));
  } else if (step == "print") {
    std::printf("printed by the job\n");
    std::cout << "written by the job" << std::endl;
  } else if (step == "ask") {
    channel.send('a', channel.ask('q', "question"));
  } else if (step == "wait") {
    // Until the engine asks it to stop, if it ever does.
    while (!channel.stopAsked()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    channel.send('s', "stopped");
  } else if (step == "grow") {
    // 16 << 20 bytes is 16 MiB per chunk.
    constexpr std::size_t kChunk = std::size_t{16} << 20;
    std::vector<std::unique_ptr<char[]>> held;
    for (;;) {
      held.push_back(std::make_unique<char[]>(kChunk));
      // Writing every byte makes the pages resident rather than merely reserved.
      std::fill_n(held.back().get(), kChunk, 1);
    }
  } else if (step == "abort") {
    std::abort();
  } else if (step == "crash") {
    std::raise(SIGSEGV);
  } else if (step == "throw") {
    throw std::runtime_error("the probe threw");
  } else {
    throw std::invalid_argument("unknown probe step " + step);
  }
}

void runProbeJob(const std::string& input, JobChannel& channel) {
  std::size_t from = 0;
  // Running while from <= size runs one empty step after a trailing ';', and also for empty input;
  // an empty step is unknown and throws. With "pid;wait", end 3 gives "pid", then from 4 and end 8
  // give "wait", and from 9 stops the loop.
  while (from <= input.size()) {
    const std::size_t end = std::min(input.find(';', from), input.size());
    runProbeStep(input.substr(from, end - from), channel);
    from = end + 1;
  }
}

using MipJobEntry = void (*)(const std::string& input, JobChannel& channel);

// Cbc's search, from the MIP module beside this program (mip/mip_job_entry.cpp), loaded at the
// first MIP job.
MipJobEntry mipJobEntry() {
  // The function-local static is built once. If the lambda throws, the next call tries again. The
  // module path is the executable's directory plus libxprs_mip.so. If readlink fails, the path is
  // empty, rfind returns npos, npos + 1 is 0, and the path becomes "libxprs_mip.so".
  static const MipJobEntry entry = [] {
    char program[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    std::string path(program, length > 0 ? static_cast<std::size_t>(length) : 0);
    path = path.substr(0, path.rfind('/') + 1) + "libxprs_mip.so";
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* found = module != nullptr ? ::dlsym(module, "xprs_mip_search_job") : nullptr;
    if (found == nullptr) {
      const char* why = ::dlerror();
      throw std::runtime_error("the MIP engine cannot be loaded from " + path + ": " +
                               (why != nullptr ? why : "unknown error"));
    }
    return reinterpret_cast<MipJobEntry>(found);
  }();
  return entry;
}

}  // namespace

void LoopbackChannel::send(char type, std::string_view payload) {
  // Once record has returned a refusal, every later send is dropped.
  if (!refused_) {
    refused_ = receiver_.record(type, std::string(payload));
  }
}

std::string LoopbackChannel::ask(char type, std::string_view payload) {
  return receiver_.answer ? receiver_.answer(type, std::string(payload)) : std::string();
}

bool LoopbackChannel::stopAsked() const {
  // A refusal also counts as a stop, so a job waiting for one ends.
  return refused_ || (stopAsked_ && stopAsked_());
}

void runJobHere(JobKind kind, const std::string& input, JobChannel& channel) {
  switch (kind) {
    case JobKind::QpBarrier:
      return runQpBarrierJob(input, channel);
    case JobKind::QpSimplex:
      return runQpSimplexJob(input, channel);
    case JobKind::LpBarrier:
      return runLpBarrierJob(input, channel);
    case JobKind::MipSearch:
      // The MIP module is loaded on the first MIP job; failing to load it throws.
      return mipJobEntry()(input, channel);
    case JobKind::Probe:
      return runProbeJob(input, channel);
  }
  throw std::invalid_argument("unknown job kind");
}

ChildOutcome runJobInProcess(JobKind kind, const std::string& input, const JobReceiver& receiver,
                             const std::function<bool()>& stopAsked) {
  LoopbackChannel channel(receiver, stopAsked);
  try {
    runJobHere(kind, input, channel);
  } catch (const std::exception& error) {
    // Only std::exception is caught. Its text is wrapped as "failed (...)" and reported as
    // Crashed.
    return {ChildEnd::Crashed, std::string("failed (") + error.what() + ")"};
  }
  // A refusal is reported only after the job has returned without throwing.
  if (channel.refused()) {
    return {ChildEnd::Refused, *channel.refused()};
  }
  return {ChildEnd::Finished, {}};
}

}  // namespace xprs_engine
