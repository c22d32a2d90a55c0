// VERIFY holds in the build that is tested and shipped: this file is compiled with NDEBUG, as
// RelWithDebInfo and Release compile everything, and VERIFY must still stop the program there.

#ifndef NDEBUG
#error "verify_test.cpp is meant to be compiled with NDEBUG (see tests/CMakeLists.txt)"
#endif

#include "base/verify.h"

#include <gtest/gtest.h>

#include <cassert>

namespace quorbel {
namespace {

int g_evaluations = 0;

bool counted(bool value)
{
    ++g_evaluations;
    return value;
}

TEST(VerifyDeathTest, AFalseConditionAbortsWithFileLineAndTheCondition)
{
    int heads = 17;
    EXPECT_DEATH(VERIFY(heads <= 16), "quorbel: internal error: .*verify_test\\.cpp:[0-9]+: heads <= 16 does not hold");
}

TEST(VerifyDeathTest, FiresWhereAssertIsCompiledAway)
{
    // With NDEBUG an assert neither evaluates nor stops; VERIFY does both.
    g_evaluations = 0;
    assert(counted(false));
    EXPECT_EQ(g_evaluations, 0);
    EXPECT_DEATH(VERIFY(counted(false)), "counted\\(false\\) does not hold");
}

TEST(Verify, ATrueConditionIsEvaluatedOnceAndGoesOn)
{
    g_evaluations = 0;
    VERIFY(counted(true));
    EXPECT_EQ(g_evaluations, 1);
}

}
}
