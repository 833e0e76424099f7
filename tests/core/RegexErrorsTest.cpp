/*
 * Compiles a broken pattern to get a genuine regcomp error code, then checks that the
 * std::invalid_argument raised from it carries the step name, a colon and regerror's own text.
 */
#include "core/RegexErrors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(RegexErrorsTest, RaisesInvalidArgumentWithStepAndLibraryMessage)
{
    regex_t expression;
    const int code = ::regcomp(&expression, "([a-z", REG_EXTENDED);
    ASSERT_NE(code, 0);
    char expected[256];
    ::regerror(code, &expression, expected, sizeof expected);
    try {
        raise_reg_error_exception("regcomp", code, &expression);
        FAIL() << "returned";
    } catch (const std::invalid_argument &error) {
        EXPECT_EQ(std::string(error.what()), std::string("regcomp: ") + expected);
    }
}
