/*
 * Loads a solver link library with dlopen, looks up its four entry points, and wraps one link
 * created through them. A LinkLibrary must outlive every LinkHandle made from it: a handle keeps a
 * reference to it and frees its link through the library's free entry point. checkOptions gives
 * the link a model holding only options, kept as a member because the link keeps the model it was
 * given. Load, lookup and create failures throw LinkFailure.
 */
#include "link_library.h"

#include <dlfcn.h>

#include <filesystem>

#include "tovi/result_code.h"

namespace host {

namespace {

// Looks up a named symbol, or throws LinkFailure naming the library and the missing entry point.
template <typename Function>
Function lookUp(void* handle, const char* name, const std::string& path) {
  void* symbol = ::dlsym(handle, name);
  if (symbol == nullptr) {
    throw LinkFailure("The library \"" + path + "\" has no entry point " + name + ".");
  }
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

LinkLibrary::LinkLibrary(const std::string& path) : handle_(::dlopen(path.c_str(), RTLD_NOW)) {
  if (handle_ == nullptr) {
    const char* reason = ::dlerror();
    throw LinkFailure("Cannot load the link library: " +
                      std::string(reason != nullptr ? reason : path));
  }
  try {
    create = lookUp<decltype(create)>(handle_, "dvnCreate", path);
    free = lookUp<decltype(free)>(handle_, "dvnFree", path);
    readyAPI = lookUp<decltype(readyAPI)>(handle_, "dvnReadyAPI", path);
    callSolver = lookUp<decltype(callSolver)>(handle_, "dvnCallSolver", path);
  } catch (...) {
    ::dlclose(handle_);
    // The library is closed before rethrowing, because no destructor runs for a constructor that
    // throws.
    throw;
  }
}

LinkLibrary::~LinkLibrary() {
  ::dlclose(handle_);
}

LinkHandle::LinkHandle(const LinkLibrary& library) : library_(library) {
  char message[512] = {};
  if (library_.create(&link_, message, sizeof message) != 0) {
    throw LinkFailure("Cannot create the link: " + std::string(message));
  }
}

LinkHandle::~LinkHandle() {
  library_.free(&link_);
}

std::string LinkHandle::checkOptions(const std::vector<kelRec::Option>& options) {
  optionsOnly_ = {};
  optionsOnly_.options = options;
  const int result = library_.readyAPI(link_, &optionsOnly_);
  // Option and model errors are refusals the caller reports. Any other result that is not OK is a
  // link failure.
  if (result == tovi::kOptionError || result == tovi::kModelError) {
    return optionsOnly_.results.message;
  }
  if (result != tovi::kOk) {
    throw LinkFailure(optionsOnly_.results.message);
  }
  return {};
}

std::string defaultLinkLibraryPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // If /proc/self/exe cannot be read, only the bare library name is returned, and dlopen searches
  // its own paths for it.
  return (error ? std::filesystem::path() : program.parent_path()) / DVN_LINK_LIBRARY_NAME;
}

}  // namespace host
