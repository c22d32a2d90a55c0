#pragma once
// The rule by which a numeric input line accepts its text: a number from 0 to 65535.

#include <cstdint>
#include <string_view>

namespace quorbel {

/// The standard decimal conversion to a signed 32-bit number: leading white space, an optional
/// sign, the digits up to the first other character; no digits give 0. Values beyond 32 bits
/// saturate, so they stay out of range instead of wrapping into it.
std::int32_t decimal_value(std::string_view text);

/// True when the text is accepted: a value from 1 to 65535 whatever follows its digits, or a
/// value of 0 written as blanks and nines followed by nothing but zeros (not an empty text).
bool num_input_accepts(std::string_view text);

}
