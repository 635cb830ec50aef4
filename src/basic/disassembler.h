#pragma once

#include "basic/compiler.h"
#include "basic/program_form.h"

#include <string>
#include <vector>

namespace tarvika::basic {

// The compiled program as text (Windows-1250): each program line as written, then its instructions,
// one a line: the address, the name and the operands in words (constants, variable names, jump
// targets with the line they name). The DATA items follow at the end.
std::string disassemble(const std::vector<NumberedLine>& lines, const ProgramForm& form);

}  // namespace tarvika::basic
