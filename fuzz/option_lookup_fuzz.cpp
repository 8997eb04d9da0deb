// Looks options up through the "dvn" attribute set by name and by id, and reads and writes the
// items it hands out. Input: one byte of choices (bit 0: a set made inside a callback; bits 1-2:
// the value index 0, 0, 1 or -1; the rest: the value written), then a text taken as an option name
// and, when it is a decimal number, as an option id.
//
// What must hold: no crash and no exception but the framework's own; name and id lookups agree
// with each other whatever the letter case; every catalogue option yields a live item.

#include <xprs.h>
#include <xprs_testapi.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dvn/solver/data.h"
#include "dvn/solver/solver_attribs.h"
#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_enum.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/attr/item.h"
#include "ezo/exception.h"

namespace {

[[noreturn]] void fail(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "option_lookup_fuzz: %s (input '%.*s')\n", what.c_str(),
               static_cast<int>(input.size()), input.data());
  std::abort();
}

// A started problem state, made once: building it per input would dominate the run.
struct StartedProblem {
  StartedProblem() {
    // The stand-in journals every call for the tests; over a long run the journal would grow
    // until the fuzzer reports running out of memory.
    xprs_test::setJournalling(false);
    if (XPRSinit(nullptr) != 0) {
      std::fprintf(stderr, "option_lookup_fuzz: XPRSinit failed\n");
      std::abort();
    }
    data = std::make_shared<dvn::Data>();
    data->xprob = std::make_shared<dvn::XpressProb>();
    data->xprob->start();
    data->solPool = std::make_shared<dvn::XpressSolPool>();
    data->solEnum = std::make_shared<dvn::XpressSolEnum>();
  }

  std::shared_ptr<dvn::Data> data;
  const ezo::Id callbackContext{"ezo:context", 2};
};

StartedProblem& startedProblem() {
  static StartedProblem problem;
  return problem;
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

std::optional<int> decimalId(std::string_view text) {
  int id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return id;
}

// Values a host might write, chosen by the input.
template <typename T>
T chosenValue(std::uint8_t choice, std::string_view text) {
  if constexpr (std::is_same_v<T, std::string>) {
    return choice % 2 == 0 ? std::string(text) : std::string();
  } else if constexpr (std::is_same_v<T, double>) {
    static constexpr double kValues[] = {0.0,
                                         1.0,
                                         -1.0,
                                         1e20,
                                         -1e20,
                                         1e300,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity()};
    return kValues[choice % std::size(kValues)];
  } else {
    static constexpr int kValues[] = {0, 1, -1, 2, INT_MAX, INT_MIN, 31, 1000};
    return kValues[choice % std::size(kValues)];
  }
}

// Reads the item, and writes one value when it is settable, as the host does. Refusals are
// exceptions of the framework.
template <typename T>
void useItem(const ezo::attr::BaseItem& handle, std::uint8_t choice, std::string_view text) {
  ezo::attr::Item<T> item(handle);
  static constexpr ezo::Index kIndices[] = {0, 0, 1, -1};
  const ezo::Index index = kIndices[(choice >> 1) % 4];
  try {
    // An optional value that was never written has nothing to read.
    if (item.valueCount() > 0) {
      item.get(index);
    }
    if (item.hasDefault()) {
      item.getDefault();
    }
    const T value = chosenValue<T>(choice >> 3, text);
    item.clampValue(value);
    if (item.isSettable()) {
      item.set(value, index);
      if (item.valueCount() > 0) {
        item.get(index);
      }
    }
  } catch (const ezo::Exception&) {
  }
}

void useHandle(const ezo::attr::BaseItem& handle, std::uint8_t choice, std::string_view text) {
  switch (handle.tag()) {
    case ezo::kIntType:
      useItem<int>(handle, choice, text);
      break;
    case ezo::kDoubleType:
      useItem<double>(handle, choice, text);
      break;
    case ezo::kStringType:
      useItem<std::string>(handle, choice, text);
      break;
    // A bool tag carries no item (bit options are int items): nothing to use.
    default:
      break;
  }
}

void checkName(const dvn::SolverAttribs& attribs, std::string_view name, std::uint8_t choice) {
  const std::optional<int> id = attribs.id(name);
  if (attribs.has(name) != id.has_value()) {
    fail("has(name) disagrees with id(name)", name);
  }
  const ezo::attr::BaseItem byName = attribs.item(name);
  if (!id) {
    if (byName || byName.tag() != ezo::kNoType) {
      fail("an unknown name yields an item", name);
    }
    return;
  }
  const std::optional<std::string> written = attribs.name(*id);
  if (!written || lowerCase(*written) != lowerCase(name)) {
    fail("name(id(name)) is not the name", name);
  }
  if (!byName) {
    fail("a catalogue option yields no item by name", name);
  }
  if (attribs.item(*id).tag() != byName.tag()) {
    fail("item(name) and item(id(name)) differ in type", name);
  }
  useHandle(byName, choice, name);
}

void checkId(const dvn::SolverAttribs& attribs, int id, std::uint8_t choice,
             std::string_view input) {
  const std::optional<std::string> name = attribs.name(id);
  if (attribs.has(id) != name.has_value()) {
    fail("has(id) disagrees with name(id)", input);
  }
  if (name && attribs.id(*name) != id) {
    fail("id(name(id)) is not the id", input);
  }
  const ezo::attr::BaseItem item = attribs.item(id);
  if (name && !item) {
    fail("a catalogue option yields no item by id", input);
  }
  useHandle(item, choice, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::uint8_t choice = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  StartedProblem& problem = startedProblem();
  // A set asked inside a callback acts on the callback view, which points at no problem here.
  const dvn::SolverAttribs attribs(problem.data,
                                   (choice & 1) != 0 ? &problem.callbackContext : nullptr);
  checkName(attribs, text, choice);
  if (const std::optional<int> id = decimalId(text)) {
    checkId(attribs, *id, choice, text);
  }
  return 0;
}
