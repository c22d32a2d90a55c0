// FINAL CUT 0.8.0 waits for the terminal's answers in select(): its calls are sent to
// select_for_answer, which cuts those waits short while the screen starts. Linked into the
// program itself (cmake/linking.cmake), never into a library, so only the program is steered.

#include "pc/system/answer_waits.h"

#if defined(QUORBEL_SELECT_BY_WRAP)
// A static FINAL CUT: the linker sends every call of select() here (-Wl,--wrap=select).
extern "C" int __wrap_select(int fd_count, fd_set* readable, fd_set* writable, fd_set* failed, timeval* timeout)
{
    return quorbel::pc::select_for_answer(fd_count, readable, writable, failed, timeout);
}
#else
// A shared libfinal: the program exports its own select() (-Wl,--export-dynamic-symbol=select),
// and the dynamic loader binds the library's calls to the program's symbol before the C
// library's. select_for_answer itself calls pselect, so this never calls itself.
extern "C" int select(int fd_count, fd_set* readable, fd_set* writable, fd_set* failed, timeval* timeout)
{
    return quorbel::pc::select_for_answer(fd_count, readable, writable, failed, timeout);
}
#endif
