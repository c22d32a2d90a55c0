#pragma once
// "{}" placeholders filled in order with texts and decimal numbers: the small part of
// std::format this code needs, which the compilers here do not ship yet.

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace quorbel::drive::identify {

namespace detail {

template<typename T>
std::string piece(const T& value)
{
    if constexpr (std::same_as<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::integral<T>)
        return std::to_string(value);
    else
        return std::string(std::string_view(value));
}

inline void fill_into(std::string& out, std::string_view pattern)
{
    out += pattern;
}

template<typename First, typename... Rest>
void fill_into(std::string& out, std::string_view pattern, const First& first, const Rest&... rest)
{
    auto slot = pattern.find("{}");
    if (slot == std::string_view::npos) {
        out += pattern;
        return;
    }
    out += pattern.substr(0, slot);
    out += piece(first);
    fill_into(out, pattern.substr(slot + 2), rest...);
}

}

template<typename... Arguments>
std::string fill_in(std::string_view pattern, const Arguments&... arguments)
{
    std::string out;
    detail::fill_into(out, pattern, arguments...);
    return out;
}

/// "0x" and `digits` upper-case hex digits.
inline std::string hex(std::uint64_t value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

}
