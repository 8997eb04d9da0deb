/*
 * Loads the exception library with dlopen and has it throw each framework exception through an
 * exported C function, then checks that each one is caught here by its exact class with the text
 * the library built. The key check compares the address of the caught object's type information
 * with the library's dynamically exported copy, so catching by type rests on one shared definition
 * across the boundary. A second test asks the library for the type information of a non-exception
 * framework type and expects it to be the same type yet absent from the dynamic symbol table.
 * SetUp must succeed first, since both tests call through the handle and pointer it fills.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "ezo/attr/exception.h"
#include "ezo/exception.h"
#include "ezo/idx/lib/range.h"
#include "ezo/opt/exception.h"
#include "ezo/yaml/exception.h"

namespace {

// The library of exception_export/, loaded as the host loads the link.
class ExceptionExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every symbol at load time, so an unresolved one fails this assertion
    // instead of a later call; RTLD_LOCAL keeps the symbols out of the global scope, so every
    // lookup must go through this handle.
    library_ = dlopen(DVN_EXCEPTION_EXPORT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    throwException_ =
        reinterpret_cast<void (*)(int)>(dlsym(library_, "dvnTestThrowFrameworkException"));
    ASSERT_NE(throwException_, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when library_ may still be null.
    if (library_ != nullptr) {
      dlclose(library_);
    }
  }

  // The library's exported definition of the type information of T, or null when T's type
  // information is not in its dynamic symbol table.
  template <typename T>
  const void* exportedTypeInfo() const {
    // Under the Itanium C++ ABI, typeid(T).name() is the mangled type name, and prefixing _ZTI to
    // it gives the symbol of that type's type information.
    return dlsym(library_, (std::string("_ZTI") + typeid(T).name()).c_str());
  }

  // Throws exception number `which` in the library and catches it by its exact class.
  template <typename E>
  void expectThrownAndExported(int which, const char* text) {
    SCOPED_TRACE(typeid(E).name());
    const void* exported = exportedTypeInfo<E>();
    EXPECT_NE(exported, nullptr) << "type information is not exported";
    try {
      throwException_(which);
      ADD_FAILURE() << "nothing thrown";
    } catch (const E& e) {
      EXPECT_EQ(typeid(e), typeid(E));
      // The typeid equality above may hold even between two copies of the type information, so
      // this address comparison is what proves the library's exported copy was used for the throw.
      EXPECT_EQ(&typeid(e), exported) << "thrown with another copy of the type information";
      EXPECT_STREQ(e.what(), text);
    }
  }

  void* library_ = nullptr;
  void (*throwException_)(int) = nullptr;
};

TEST_F(ExceptionExportTest, ExceptionTypesLeaveTheLibraryAndAreCaughtByType) {
  expectThrownAndExported<ezo::Exception>(0, "Cast Error: plain");
  expectThrownAndExported<ezo::CheckException>(1, "Check Error (1): check");
  expectThrownAndExported<ezo::attr::Exception>(
      2, "Attribute Error (1): Attribute does not support to set.");
  expectThrownAndExported<ezo::yaml::ParserException>(
      3, "YAML Parser Error (3): parser (at: line 1, col 1).");
  expectThrownAndExported<ezo::yaml::EmitterException>(4, "YAML Emitter Error (2): emitter");
  expectThrownAndExported<ezo::opt::SupportException>(5, "Support Error: support");
}

TEST_F(ExceptionExportTest, OtherFrameworkTypesStayHidden) {
  const auto hiddenTypeInfo =
      reinterpret_cast<const std::type_info* (*)()>(dlsym(library_, "dvnTestHiddenTypeInfo"));
  ASSERT_NE(hiddenTypeInfo, nullptr) << dlerror();
  const std::type_info* inLibrary = hiddenTypeInfo();
  ASSERT_NE(inLibrary, nullptr);
  EXPECT_EQ(*inLibrary, typeid(ezo::idx::lib::Range));
  EXPECT_EQ(exportedTypeInfo<ezo::idx::lib::Range>(), nullptr);
}

}  // namespace
