#pragma once
// Texts for the numeric input line and whether it takes them: one table for the rule alone and
// for the TNumInput that beeps on it.

#include <array>

namespace quorbel::test {

struct NumInputCase {
    const char* text;
    bool accepted;
};

inline constexpr std::array kNumInputCases {
    NumInputCase { "65535", true }, NumInputCase { "65536", false }, NumInputCase { "-1", false },
    NumInputCase { "", false }, NumInputCase { "0", true }, NumInputCase { "000", true },
    NumInputCase { "  0", true }, NumInputCase { "   ", true }, NumInputCase { "0 ", false },
    NumInputCase { "-0", false }, NumInputCase { "+0", false }, NumInputCase { "abc", false },
    NumInputCase { " 12abc", true }, NumInputCase { "+5", true }, NumInputCase { "9 900", true },
    NumInputCase { "\t0", false }, NumInputCase { "99999999999999999999", false },
    NumInputCase { "-4294967296", false },
};

}
