// Why a model file that was found could not be read: what it holds that no model of this program
// can take, or what became of its reader. readModel() names the file in the message.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class FileFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How every refusal of a model file that was found begins.
inline std::string cannotRead(const std::string& path) {
  return "Cannot read model file \"" + path + "\"";
}

}  // namespace host
