#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace tarvika::basic {

// What went wrong in a program, as the user hears it named.
enum class ErrorKind {
    Syntax,
    TypeMismatch,
    UndefinedLine,
    NextWithoutFor,
    ReturnWithoutGosub,
    OutOfData,
    DivisionByZero,
    SubscriptOutOfRange,
    IllegalFunctionCall,
    Overflow,
    OutOfMemory,
    StringTooLong,
    DuplicateDefinition,
    UndefinedFunction,
    ForWithoutNext,
    WhileWithoutWend,
    WendWithoutWhile,
    Break,
    InputPastEnd,
    FileNotFound,
    LineWithoutNumber,  // `line` is the line of the file, not a line number
    RunTime,            // a run-time routine's own message, in the detail
};

// A syntax error's detail: what the parser expected, or what it did not expect.
enum class DetailKind { None, Expected, Unexpected };

// An error of a program at load or at run time. `line` is the program line's number; the detail
// is Windows-1250 text quoted from the program (a keyword, a mark or a word).
class ProgramError : public std::runtime_error {
public:
    ProgramError(ErrorKind kind, int line, DetailKind detailKind = DetailKind::None, std::string detail = {})
        : std::runtime_error("program error"), kind(kind), line(line), detailKind(detailKind),
          detail(std::move(detail))
    {
    }

    ErrorKind kind;
    int line;
    DetailKind detailKind;
    std::string detail;
    // The run-time routine's error behind a RunTime error, which names it in the user's language.
    std::exception_ptr cause;
};

}  // namespace tarvika::basic
