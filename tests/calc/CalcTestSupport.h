#pragma once

// What the calculation tests share: row names for parameterised tables, and a
// check of the exact error message.

#include "CalcError.h"

#include <gtest/gtest.h>

#include <string>

// The name of a row, as GoogleTest wants it: each case carries its own Name.
template <class Case> std::string rowName(const testing::TestParamInfo<Case> &info)
{
    return info.param.Name;
}

// Expects `call` to throw CalcError with exactly `message`.
template <class F> void expectCalcError(F call, const std::string &message)
{
    try {
        call();
        ADD_FAILURE() << "no CalcError, expected \"" << message << "\"";
    } catch (const CalcError &error) {
        EXPECT_EQ(error.what(), message);
    }
}
