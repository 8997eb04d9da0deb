// Loads the MIP module from the directory of this library.

#include "mip_module.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace xprs_engine {
namespace {

constexpr const char* kModuleName = "libxprs_mip.so";
constexpr const char* kEntryName = "xprs_mip_solve";

// Where this library was loaded from, found by the address of one of its objects.
const char kInThisLibrary = 0;

std::string besideThisLibrary() {
  Dl_info info{};
  if (dladdr(&kInThisLibrary, &info) == 0 || info.dli_fname == nullptr) {
    return kModuleName;  // dlopen's own search then
  }
  const std::string library = info.dli_fname;
  const std::size_t slash = library.rfind('/');
  return slash == std::string::npos ? kModuleName : library.substr(0, slash + 1) + kModuleName;
}

MipEngine failed(const std::string& path, const char* why) {
  return {nullptr, "The MIP engine " + std::string(kModuleName) + " cannot be loaded from " + path +
                       ": " + (why != nullptr ? why : "unknown error")};
}

MipEngine open(const std::string& path) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    return failed(path, dlerror());
  }
  void* entry = dlsym(module, kEntryName);
  if (entry == nullptr) {
    MipEngine none = failed(path, dlerror());
    dlclose(module);
    return none;
  }
  return {reinterpret_cast<MipSolve>(entry), {}};
}

std::mutex& chosenPathMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::string>& chosenPath() {
  static std::optional<std::string> path;
  return path;
}

std::optional<std::string> currentChosenPath() {
  const std::lock_guard lock(chosenPathMutex());
  return chosenPath();
}

}  // namespace

MipEngine loadMipEngine() {
  if (std::optional<std::string> path = currentChosenPath()) {
    return open(*path);
  }
  // Once per process, on whichever thread solves a MIP first.
  static const MipEngine engine = open(besideThisLibrary());
  return engine;
}

void useMipModuleAt(std::string path) {
  const std::lock_guard lock(chosenPathMutex());
  if (path.empty()) {
    chosenPath().reset();
  } else {
    chosenPath() = std::move(path);
  }
}

}  // namespace xprs_engine
