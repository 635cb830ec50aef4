#pragma once

#include <string>

namespace tarvika {

// The language tag of a language block of the message table (1000 Czech "cs", 2000 English "en",
// 3000 Slovak "sk"); empty for any other base.
std::string languageTag(int languagebase);

}  // namespace tarvika
