#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "kel_rec.h"
#include "tovi/entry_points.h"

namespace host {

// The link library could not be loaded, or it could not create or run a link.
class LinkFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A solver link library loaded with dlopen and its four entry points; unloaded on destruction.
class LinkLibrary {
 public:
  explicit LinkLibrary(const std::string& path);
  ~LinkLibrary();
  LinkLibrary(const LinkLibrary&) = delete;
  LinkLibrary& operator=(const LinkLibrary&) = delete;

  decltype(&dvnCreate) create = nullptr;
  decltype(&dvnFree) free = nullptr;
  decltype(&dvnReadyAPI) readyAPI = nullptr;
  decltype(&dvnCallSolver) callSolver = nullptr;

 private:
  void* handle_ = nullptr;
};

// One link of a loaded library, freed through the library when it goes.
class LinkHandle {
 public:
  explicit LinkHandle(const LinkLibrary& library);
  ~LinkHandle();
  LinkHandle(const LinkHandle&) = delete;
  LinkHandle& operator=(const LinkHandle&) = delete;

  tovi::Link* get() const { return link_; }

  // The options checked by the link before the model is read: names, the values' form and range.
  // The link keeps the model it was given, so the model that holds only these options lives as
  // long as the link. Throws LinkFailure when the link fails, and returns the link's message for
  // options it refuses (empty when it takes them).
  std::string checkOptions(const std::vector<kelRec::Option>& options);

 private:
  const LinkLibrary& library_;
  tovi::Link* link_ = nullptr;
  kelRec optionsOnly_;
};

// The library next to the running program, under the name chosen when the program was built.
std::string defaultLinkLibraryPath();

}  // namespace host
