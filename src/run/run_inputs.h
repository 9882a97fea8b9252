// The two files the run reads from its home, known again by any name:
// nothing the run writes may take their place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// Why path (a Linux path) must not be written: "it is the billing history"
// or "it is the setup file" when it leads to one of them, by another name,
// another case or through links; nothing when it does not.
std::optional<std::string> writingRefusal(std::string_view path);

}  // namespace app
