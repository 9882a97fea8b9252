// A value from the command line or the environment as a message shows it:
// in single quotes, with every byte that is no printable text in the
// locale's encoding written \xFF, and a backslash as \\.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::string shownValue(std::string_view value, bool utf8Locale);

}  // namespace text
