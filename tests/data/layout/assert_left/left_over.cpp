// A file that the no_assert check must find: an assert among things that only look like one.
#include <cassert>
static_assert(sizeof(int) >= 2);
// assert(comments do not count);
int half(int value) { assert(value % 2 == 0); return value / 2; }
