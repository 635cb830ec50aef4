#pragma once

#include "basic/program_error.h"

#include <string>

namespace tarvika::basic {

// What the user hears and reads of a program's error, in the language of `languagebase`
// (Windows-1250): "Division by zero in line 30", "Syntax error in line 20: THEN expected".
std::string errorText(const ProgramError& error, int languagebase);

// The question of INPUT after an answer that is not a number.
std::string redoText(int languagebase);

}  // namespace tarvika::basic
