#pragma once

#include "basic/compiler.h"

#include <string>
#include <vector>

namespace tarvika::basic {

// A program file's bytes as Windows-1250 text: UTF-8 (with or without its byte order mark) is
// converted, anything else is taken as Windows-1250 already.
std::string programTextToCp1250(const std::string& bytes);

// The numbered lines of a program's text, in ascending order; LF, CRLF or CR end a line, an end of
// file mark (Ctrl+Z) ends the text, blank lines are skipped, a later line replaces an earlier one
// of the same number. Throws ProgramError (LineWithoutNumber, naming the line of the file) for a
// line that does not begin with a line number from 0 to 65529.
std::vector<NumberedLine> programLines(const std::string& cp1250);

}  // namespace tarvika::basic
