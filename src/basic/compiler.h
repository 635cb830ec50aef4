#pragma once

#include "basic/program_form.h"

#include <string>
#include <vector>

namespace tarvika::basic {

// Program lines are numbered from 0 to this.
constexpr int kHighestLineNumber = 65529;

// A numbered line of a program's text (Windows-1250), the text after its number.
struct NumberedLine {
    int number = 0;
    std::string text;
};

// Builds the form the machine runs from the program's lines, in ascending order of their numbers.
// Throws ProgramError (syntax error, type mismatch) naming the line of the first fault.
ProgramForm compileProgram(const std::vector<NumberedLine>& lines);

}  // namespace tarvika::basic
