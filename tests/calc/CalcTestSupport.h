#pragma once

// What the calculation tests share: row names for parameterised tables, a
// check of the exact error message, and the job of a prism-shaped part.

#include "CalcError.h"
#include "CastingPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

// A job as the result page reads it, for a prism-shaped part of "PU 60-40".
inline CastingJob job(std::string volume, std::string density, int a, int b, bool aOnTop,
                      CastingMargins margins = {})
{
    CastingJob j;
    j.volumeRetenu = std::move(volume);
    j.formeRetenue = " prismatique";
    j.materialName = "PU 60-40";
    j.densityText = std::move(density);
    j.percentA = a;
    j.percentB = b;
    j.aOnTop = aOnTop;
    j.margins = margins;
    return j;
}
