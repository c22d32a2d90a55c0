#include "commands.h"
#include "exit_codes.h"

#include <cstdio>

namespace quorbel {

// FIXME: arrives with its own work item.
int run_report_command(pc::Machine&, char)
{
    std::fputs("quorbel: not built yet\n", stderr);
    return kExitFailure;
}

}
