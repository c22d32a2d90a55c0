#pragma once
// Invariants that hold in every build: unlike assert, VERIFY is not compiled away by NDEBUG, so
// the build that the tests run and the one that ships check the same things.

#include <cstdio>
#include <cstdlib>

namespace quorbel::detail {

[[noreturn]] inline void verify_failed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "quorbel: internal error: %s:%d: %s does not hold\n", file, line, condition);
    std::abort();
}

}

#define VERIFY(condition) \
    ((condition) ? static_cast<void>(0) : ::quorbel::detail::verify_failed(#condition, __FILE__, __LINE__))
