#pragma once

#include <string>
#include <string_view>

namespace tarvika {

// `name` made safe to show on a terminal: printable UTF-8 stays, a backslash becomes "\\", and
// control characters (C0, DEL, C1) and bytes that are not UTF-8 become "\xHH".
std::string printableName(std::string_view name);

}  // namespace tarvika
