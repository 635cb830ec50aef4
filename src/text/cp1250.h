#pragma once

#include <string>
#include <string_view>

namespace tarvika {

// Windows-1250 <-> UTF-8. Bytes undefined in Windows-1250 become U+FFFD. A character without a
// Windows-1250 form becomes its base letter where that has one (see baseLetter) and is dropped
// otherwise; a byte that is not UTF-8 becomes '?'.
std::string cp1250ToUtf8(std::string_view cp1250);
std::string utf8ToCp1250(std::string_view utf8);

}  // namespace tarvika
