#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The text as it may go to a terminal: printable ASCII and well-formed UTF-8 stay, every other
// byte (control characters, broken or overlong sequences, C1 controls) becomes \xNN. A text
// longer than limit characters is cut there and ends in "...".
std::string printable(std::string_view text, std::size_t limit = std::string_view::npos);

}  // namespace host
