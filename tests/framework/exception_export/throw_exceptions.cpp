// A shared library built as the link is (hidden visibility, the framework linked in statically)
// that throws the framework's exceptions, so that a test can see their type information leave it.

#include <typeinfo>

#include "ezo/attr/exception.h"
#include "ezo/exception.h"
#include "ezo/idx/lib/range.h"
#include "ezo/opt/exception.h"
#include "ezo/util/export.h"
#include "ezo/yaml/exception.h"

extern "C" {

// Throws one of the six exported exception classes, numbered in the order of the declarations
// below; any other number returns.
EZO_EXPORT void dvnTestThrowFrameworkException(int which);

// The type information of a framework class that must stay hidden; it is part of this library.
EZO_EXPORT const std::type_info* dvnTestHiddenTypeInfo();
}

void dvnTestThrowFrameworkException(int which) {
  switch (which) {
    case 0:
      throw ezo::Exception("Cast Error", "plain");
    case 1:
      throw ezo::CheckException("check", ezo::kCheckTrue);
    case 2:
      throw ezo::attr::makeSetNotSupportedException();
    case 3:
      throw ezo::yaml::ParserException("parser", {1, 1, 0}, {1, 1, 0}, ezo::yaml::kParserSyntax);
    case 4:
      throw ezo::yaml::EmitterException("emitter", ezo::yaml::kEmitterWriter);
    case 5:
      throw ezo::opt::SupportException("support");
    default:
      return;
  }
}

const std::type_info* dvnTestHiddenTypeInfo() {
  return &typeid(ezo::idx::lib::Range);
}
