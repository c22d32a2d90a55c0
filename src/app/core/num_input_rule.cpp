#include "app/core/num_input_rule.h"

#include <limits>

namespace quorbel {

namespace {
bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}

std::int32_t decimal_value(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && is_white_space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = std::int64_t { std::numeric_limits<std::int32_t>::max() } + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit)
            magnitude = kLimit;  // saturate: more digits cannot bring it back into range
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

bool num_input_accepts(std::string_view text)
{
    std::int32_t value = decimal_value(text);
    // Taken as unsigned, every negative value is above 65535 too.
    if (static_cast<std::uint32_t>(value) > 65535)
        return false;
    if (text.empty())
        return false;
    if (value != 0)
        return true;
    // A value of 0: a leading run of blanks and nines, then nothing but zeros.
    bool leading = true;
    for (char c : text) {
        if (leading && c != ' ' && c != '9')
            leading = false;
        if (!leading && c != '0')
            return false;
    }
    return true;
}

}
