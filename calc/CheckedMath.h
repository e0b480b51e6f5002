#pragma once

// Floating-point arithmetic that never yields an infinity or a NaN: each operation
// throws the toolkit's floating-point error instead. Underflow and inexact results
// pass silently. Operands are finite (no operation of the program makes others).

#include "CalcError.h"

#include <cmath>

namespace checked {

// The error that a non-finite result of an operation on finite operands stands for.
inline double finite(double result)
{
    if (std::isnan(result))
        throw CalcError(calcmsg::InvalidOperation);
    if (std::isinf(result))
        throw CalcError(calcmsg::Overflow);
    return result;
}

inline double add(double a, double b)
{
    return finite(a + b);
}
inline double sub(double a, double b)
{
    return finite(a - b);
}
inline double mul(double a, double b)
{
    return finite(a * b);
}

// 0/0 is an invalid operation, x/0 a division by zero, whatever the sign of the zero.
inline double div(double a, double b)
{
    if (b == 0)
        throw CalcError(a == 0 || std::isnan(a) ? calcmsg::InvalidOperation
                                                : calcmsg::DivisionByZero);
    return finite(a / b);
}

} // namespace checked
