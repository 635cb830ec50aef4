/*
 * Does the arithmetic, comparisons, logic and numeric functions of the language on doubles.
 * numericBinary and numericUnary choose the calculation by Op and throw NumericFault, which
 * carries only the kind of error, when there is no valid result. foldBinary and foldUnary run the
 * same code but return nothing on a fault, so a folded constant equals the value computed
 * otherwise.
 */
#include "basic/numeric_ops.h"

#include <cmath>
#include <limits>

namespace tarvika::basic {

namespace {

// Catches both infinity and NaN, so a result too large for a double ends as Overflow.
double checked(double value)
{
    if (!std::isfinite(value)) throw NumericFault{ErrorKind::Overflow};
    return value;
}

// True is -1 because its integer form has all bits set: the bitwise NOT then turns it into 0, and
// AND and OR work on truth values too.
double truth(bool value) { return value ? -1.0 : 0.0; }

}  // namespace

double roundHalfAway(double value)
{
    return std::round(value);
}

std::int32_t integerOperand(double value)
{
    const double r = std::round(value);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well. The cast below would be undefined outside the range.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        throw NumericFault{ErrorKind::Overflow};
    return static_cast<std::int32_t>(r);
}

double numericBinary(Op op, double a, double b)
{
    switch (op) {
    case Op::Add: return checked(a + b);
    case Op::Sub: return checked(a - b);
    case Op::Mul: return checked(a * b);
    case Op::Div:
        if (b == 0) throw NumericFault{ErrorKind::DivisionByZero};
        return checked(a / b);
    case Op::Pow:
        // Zero to a negative power is a division by zero. A negative base needs a whole exponent:
        // (-8)^2 is 64, but (-8)^0.5 has no real result.
        if (a == 0 && b < 0) throw NumericFault{ErrorKind::DivisionByZero};
        if (a < 0 && b != std::trunc(b)) throw NumericFault{ErrorKind::IllegalFunctionCall};
        return checked(std::pow(a, b));
    case Op::IntDiv: {
        // Operands are rounded first, so 7.6 and 2.4 give 8 / 2 = 4, and a divisor of 0.4 counts
        // as zero. The 64-bit type leaves room for -2147483648 divided by -1.
        const std::int64_t x = integerOperand(a);
        const std::int64_t y = integerOperand(b);
        if (y == 0) throw NumericFault{ErrorKind::DivisionByZero};
        return static_cast<double>(x / y);
    }
    case Op::Mod: {
        const std::int64_t x = integerOperand(a);
        const std::int64_t y = integerOperand(b);
        if (y == 0) throw NumericFault{ErrorKind::DivisionByZero};
        // The remainder takes the sign of the left operand: -7 and 3 give -1.
        return static_cast<double>(x % y);
    }
    case Op::Eq: return truth(a == b);
    case Op::Ne: return truth(a != b);
    case Op::Lt: return truth(a < b);
    case Op::Gt: return truth(a > b);
    case Op::Le: return truth(a <= b);
    case Op::Ge: return truth(a >= b);
    case Op::And: return integerOperand(a) & integerOperand(b);
    case Op::Or: return integerOperand(a) | integerOperand(b);
    case Op::Xor: return integerOperand(a) ^ integerOperand(b);
    case Op::Eqv: return ~(integerOperand(a) ^ integerOperand(b));
    case Op::Imp: return ~integerOperand(a) | integerOperand(b);
    default: break;
    }
    throw NumericFault{ErrorKind::IllegalFunctionCall};
}

double numericUnary(Op op, double a)
{
    switch (op) {
    case Op::Neg: return -a;
    case Op::Not: return ~integerOperand(a);
    case Op::Abs: return std::fabs(a);
    case Op::Atn: return std::atan(a);
    case Op::Cos: return std::cos(a);
    case Op::Sin: return std::sin(a);
    case Op::Tan: return checked(std::tan(a));
    case Op::Exp: return checked(std::exp(a));
    // Int goes down, Fix towards zero and Cint to the nearest: -2.5 gives -3, -2 and -3.
    case Op::Int: return std::floor(a);
    case Op::Fix: return std::trunc(a);
    case Op::Cint: return checked(roundHalfAway(a));
    case Op::Sgn: return a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0);
    case Op::Log:
        if (a <= 0) throw NumericFault{ErrorKind::IllegalFunctionCall};
        return std::log(a);
    case Op::Sqr:
        if (a < 0) throw NumericFault{ErrorKind::IllegalFunctionCall};
        return std::sqrt(a);
    default: break;
    }
    throw NumericFault{ErrorKind::IllegalFunctionCall};
}

std::optional<double> foldBinary(Op op, double a, double b)
{
    try {
        return numericBinary(op, a, b);
    } catch (const NumericFault&) {
        return std::nullopt;
    }
}

std::optional<double> foldUnary(Op op, double a)
{
    // Lets through the operators numericUnary can calculate; any other gives nothing without an
    // exception being thrown. An operator added there must be added here too, or it is never
    // folded.
    switch (op) {
    case Op::Neg:
    case Op::Not:
    case Op::Abs:
    case Op::Atn:
    case Op::Cos:
    case Op::Sin:
    case Op::Tan:
    case Op::Exp:
    case Op::Int:
    case Op::Fix:
    case Op::Cint:
    case Op::Sgn:
    case Op::Log:
    case Op::Sqr: break;
    default: return std::nullopt;
    }
    try {
        return numericUnary(op, a);
    } catch (const NumericFault&) {
        return std::nullopt;
    }
}

}  // namespace tarvika::basic
