#include "orvo/orvo_evaluateexpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(EvaluateExpression, ValuesAndRefusals)
{
    const double fail = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* text;
        double variable;
        double want; // NaN: the evaluation fails
    };
    const Case cases[] = {
        {"x*2+1", 3, 7},
        {"(x-$10)/4", 20, 1},
        {"x mult 3", 2, 6},
        {"2+3*4", 0, 14},
        {"2*(3+4)", 0, 14},
        {"{x+1}*2", 1, 4},
        {"10-4-3", 0, 3},
        {"8/4/2", 0, 1},
        {"-x", 5, -5},
        {"-(-x)", 5, 5},
        {"2*-x", 3, -6},
        {"-x*2", 3, -6},
        {"+x", 3, 3},
        {"\t x \n", 4, 4},
        {"value_1 * speed", 3, 9}, // every name is the variable
        {"multx", 2, 2},           // only the word itself multiplies
        {"1.25*4", 0, 5},
        {"$ff", 0, 255},
        {"$FFFFFFFF", 0, 4294967296.0}, // single-precision accumulation
        {"x*2; anything (", 3, 6},
        {"x )", 7, 7}, // an unmatched closing bracket is ignored
        {"(x", 7, 7},
        {"--x", 5, fail}, // the second minus finds no value
        {"x+", 1, fail},
        {"", 1, fail},
        {";", 1, fail},
        {"1 2", 0, fail},
        {"*x", 1, fail},
        {"x mult", 1, fail},
        {"mult x", 1, fail},
        {"x/", 1, fail},
        {"$", 0, fail},
        {"$g", 0, fail},
        {"x,2", 1, fail},
        {"x^2", 1, fail},
        {".5", 0, fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double result = 99.0;
        const bool ok = orvo::evaluateExpression(result, c.text, c.variable);
        if (std::isnan(c.want)) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(result, 0.0) << "a failure leaves 0";
        } else {
            ASSERT_TRUE(ok);
            EXPECT_DOUBLE_EQ(result, c.want);
        }
    }
    double result = 1.0;
    EXPECT_FALSE(orvo::evaluateExpression(result, nullptr, 1.0));
    ASSERT_TRUE(orvo::evaluateExpression(result, "x/0", 1.0));
    EXPECT_TRUE(std::isinf(result)) << "division by zero follows floating point";
}

} // namespace
