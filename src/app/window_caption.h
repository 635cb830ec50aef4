#pragma once

#include <string>

namespace tarvika {

// The main window's caption: the executable's path up to its first ".", the last component of
// that, " - " and the program's title.
std::string windowCaption(const std::string& executablePath, const std::string& title);

// The title with the loaded program's file name before it: "hello.bas - Tarvika Basic Interpreter".
std::string programCaption(const std::string& programPath, const std::string& title);

}  // namespace tarvika
