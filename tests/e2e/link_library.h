/*
 * Opens the built link library with dlopen, binding every symbol at load, and looks up its four
 * entry points by their exported names; callers check complete() before calling any of them. The
 * handle is closed on destruction.
 */
#pragma once

#include <dlfcn.h>

#include "tovi/entry_points.h"

namespace e2e_test {

// The built link library, loaded as a host loads it, with its entry points.
class LinkLibrary {
 public:
  LinkLibrary() : handle_(dlopen(DVN_LINK_LIBRARY, RTLD_NOW)) {
    if (handle_ == nullptr) {
      // A failed load leaves all four pointers null, so complete() returns false.
      return;
    }
    create = reinterpret_cast<decltype(create)>(dlsym(handle_, "dvnCreate"));
    free = reinterpret_cast<decltype(free)>(dlsym(handle_, "dvnFree"));
    readyAPI = reinterpret_cast<decltype(readyAPI)>(dlsym(handle_, "dvnReadyAPI"));
    callSolver = reinterpret_cast<decltype(callSolver)>(dlsym(handle_, "dvnCallSolver"));
  }
  ~LinkLibrary() {
    if (handle_ != nullptr) {
      dlclose(handle_);
    }
  }
  // Copies are deleted so one handle is never closed twice.
  LinkLibrary(const LinkLibrary&) = delete;
  LinkLibrary& operator=(const LinkLibrary&) = delete;

  bool complete() const { return create && free && readyAPI && callSolver; }

  decltype(&dvnCreate) create = nullptr;
  decltype(&dvnFree) free = nullptr;
  decltype(&dvnReadyAPI) readyAPI = nullptr;
  decltype(&dvnCallSolver) callSolver = nullptr;

 private:
  void* handle_;
};

}  // namespace e2e_test
