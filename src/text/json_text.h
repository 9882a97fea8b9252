// Texts as JSON strings, for reports that tools read line by line.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Appends value, a text of the code page, quoted as a JSON string. Every
// byte outside printable ASCII is written as a \u escape (a byte from 128
// up as its character in the code page), so the string is plain ASCII and
// valid UTF-8 whatever bytes the text holds.
void appendJsonString(std::string& out, std::string_view value);

}  // namespace text
