/*
 * Tells whether a stdio stream's descriptor is a terminal, through fileno and isatty.
 */
#include "pc/system/terminal_output.h"

#include <unistd.h>

namespace quorbel::pc {

bool is_terminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

}
