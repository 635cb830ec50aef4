#pragma once

#include "basic/program_error.h"
#include "basic/program_form.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tarvika::basic {

// The longest string a program may build.
constexpr std::size_t kMaxStringLength = 32767;

// A numeric operation that cannot give a number.
struct NumericFault {
    ErrorKind kind;
};

// Rounds to the nearest whole number, halves away from zero (CINT, subscripts, ON, the operands of
// \, MOD and the logical operators).
double roundHalfAway(double value);
// An operand of \, MOD, AND, OR ...: rounded, and within 32 bits. Throws NumericFault.
std::int32_t integerOperand(double value);

// The binary and unary numeric operations of the language. Throw NumericFault.
double numericBinary(Op op, double a, double b);
double numericUnary(Op op, double a);

// The same, as constants folded when a program is built: nothing when the operation would fail
// (the fault is left for the run, where it names its line) or is no pure function of its argument.
std::optional<double> foldBinary(Op op, double a, double b);
std::optional<double> foldUnary(Op op, double a);

}  // namespace tarvika::basic
