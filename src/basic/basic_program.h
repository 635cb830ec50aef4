#pragma once

#include "basic/compiler.h"
#include "basic/program_error.h"
#include "basic/program_form.h"
#include "program/basic_machine.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvika::basic {

// Builds the program held in a file's bytes. Throws ProgramError for a fault in its text.
ProgramForm buildProgram(const std::string& bytes);

// The numbered lines of a program file. Throws ProgramError for a file that holds no program, or
// IoError when the file cannot be read.
std::vector<NumberedLine> readProgramFile(const std::string& path);

// Reads and builds a program file. Throws ProgramError, or IoError when the file cannot be read.
ProgramForm loadProgramFile(const std::string& path);

// Loads a program file and runs it on the machine to its end. A fault of the program (at its
// loading or while it runs) and a file that cannot be read end the run with their message printed
// and spoken in the language of `languagebase`; the message is returned.
std::optional<std::string> runProgramFile(const std::string& path, BasicMachine& machine, int languagebase);

}  // namespace tarvika::basic
