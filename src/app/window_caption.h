#pragma once

#include <string>

namespace tarvika {

// The main window's caption: the executable's path up to its first ".", the last component of
// that, " - " and the program's title.
std::string windowCaption(const std::string& executablePath, const std::string& title);

}  // namespace tarvika
