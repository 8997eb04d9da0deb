#include <optional>
#include <string>
#include <utility>

#include "dvn/options/init_order.h"
#include "dvn/options/option_infos.h"

namespace dvn {

namespace {

using ezo::attr::lib::Info;

constexpr std::nullopt_t kNone = std::nullopt;

// One settable single-value option without documentation. No default and an empty default
// differ: the first makes getDefault throw, the second returns "".
Info<std::string> stringOption(const char* name, int ref, std::optional<std::string> def) {
  return Info<std::string>(name, 1, true, std::move(def), ref,
                           ezo::View<const ezo::attr::AbstractDoc>());
}

}  // namespace

// The link's two file options come first, then the nonlinear fallback and the tuner controls.
const std::array<Info<std::string>, kStringOptionCount> stringOptionInfos
    __attribute__((init_priority(detail::kStringOptionsInitPriority))) = {{
        stringOption("basisout", 1120300, kNone),
        stringOption("mpsoutputfile", 1130300, kNone),
        stringOption("xslp_iterFallbackOps", 124740300, ""),
        stringOption("tunerMethodFile", 60170300, ""),
        stringOption("tunerOutputPath", 60180300, "tuneroutput"),
        stringOption("tunerSessionName", 60190300, ""),
    }};

}  // namespace dvn
