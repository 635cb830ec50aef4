#pragma once

#include "basic/program_form.h"
#include "program/basic_machine.h"

#include <cstddef>
#include <string>

namespace tarvika::basic {

// Limits that keep a program from exhausting the machine it runs on.
constexpr std::size_t kMaxControlDepth = 10000;  // GOSUB, FOR and WHILE entries together
constexpr std::size_t kMaxFnDepth = 200;
constexpr std::size_t kMaxArrayElements = 4'000'000;  // all arrays together

// Runs a built program on the run-time until it ends (END, its last line). A fault, STOP or the
// user's break ends the run with ProgramError naming the line. `redoText` is said when INPUT gets
// something that is not a number for a numeric variable, before it asks again.
void runProgram(const ProgramForm& form, BasicMachine& machine, const std::string& redoText);

}  // namespace tarvika::basic
