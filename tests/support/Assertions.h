#pragma once

#include <gtest/gtest.h>

#include <utility>

namespace testing_support {

// Predicate formatter for anything with ok() and error() (platform::os::Result, Status): a failure
// names the expression and prints the error text, where a bare EXPECT_TRUE(x.ok()) prints only
// "false".
template<typename R>
::testing::AssertionResult isOk(const char* expression, const R& result)
{
    if (result.ok())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << expression << " failed: " << result.error().toStdString();
}

} // namespace testing_support

// ASSERT_OK(expr) / EXPECT_OK(expr): the operation succeeded; further text can be streamed in.
#define ASSERT_OK(expression) ASSERT_PRED_FORMAT1(::testing_support::isOk, expression)
#define EXPECT_OK(expression) EXPECT_PRED_FORMAT1(::testing_support::isOk, expression)
