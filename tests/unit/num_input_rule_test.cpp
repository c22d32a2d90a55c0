// The numeric input rule on its own: the same table of texts as the input line, and the
// decimal conversion it stands on.

#include "app/core/num_input_rule.h"
#include "support/num_input_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace quorbel {
namespace {

TEST(NumInputRule, AcceptsExactlyTheTextsOfTheTable)
{
    for (auto [text, accepted] : test::kNumInputCases)
        EXPECT_EQ(num_input_accepts(text), accepted) << '"' << text << '"';
}

TEST(NumInputRule, EveryValueAtTheEdgesOfTheRange)
{
    // 1 to 65535 whatever follows; just above or below is refused however it is written.
    for (const char* text : { "1", "65535", "00001", "65535x", "+65535", " \t\n\v\f\r7" })
        EXPECT_TRUE(num_input_accepts(text)) << '"' << text << '"';
    for (const char* text : { "65536", "-65535", "4294967295", "2147483648", "- 1", "x1" })
        EXPECT_FALSE(num_input_accepts(text)) << '"' << text << '"';
}

struct Conversion {
    const char* text;
    std::int32_t value;
};

TEST(DecimalValue, SkipsWhiteSpaceTakesOneSignAndStopsAtTheFirstOtherCharacter)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    for (auto [text, value] : {
             Conversion { "", 0 }, Conversion { "abc", 0 }, Conversion { "+", 0 }, Conversion { "-", 0 },
             Conversion { "42", 42 }, Conversion { " \t\n\v\f\r42", 42 }, Conversion { "+42", 42 },
             Conversion { "-42", -42 }, Conversion { "--42", 0 }, Conversion { "4 2", 4 },
             Conversion { "12abc", 12 }, Conversion { "007", 7 }, Conversion { "2147483647", kMax },
             Conversion { "-2147483648", kMin },
             // Beyond 32 bits the value saturates instead of wrapping back into the range.
             Conversion { "2147483648", kMax }, Conversion { "4294967296", kMax },
             Conversion { "99999999999999999999", kMax }, Conversion { "-4294967296", kMin },
             Conversion { "-99999999999999999999", kMin },
         }) {
        EXPECT_EQ(decimal_value(text), value) << '"' << text << '"';
    }
}

}
}
