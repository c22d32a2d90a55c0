#pragma once
// Whether an output stream ends at a terminal, where control bytes are commands, or at a file
// or pipe, where they are data.

#include <cstdio>

namespace quorbel::pc {

/// True when `stream` writes to a terminal.
bool is_terminal(std::FILE* stream);

}
