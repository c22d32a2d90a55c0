/*
 * run_tui leaves the machine untouched and returns kExitDone at once.
 */
#include "commands.h"
#include "exit_codes.h"

namespace quorbel {
int run_tui(pc::Machine&) { return kExitDone; }
}
