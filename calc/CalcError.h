#pragma once

#include <stdexcept>
#include <string>

// The one error of the calculation rules. Its message is the text the user sees
// in the error box ("Floating point overflow", "'x' is not a valid integer value"...).
class CalcError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace calcmsg {
inline constexpr const char *Overflow = "Floating point overflow";
inline constexpr const char *DivisionByZero = "Floating point division by zero";
inline constexpr const char *InvalidOperation = "Invalid floating point operation";
inline constexpr const char *IntegerOverflow = "Integer overflow";
} // namespace calcmsg
