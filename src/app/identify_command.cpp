#include "commands.h"
#include "exit_codes.h"

#include <cstdio>

namespace quorbel {

// FIXME: arrives with its own work item.
int run_identify_command(pc::Machine*, const IdentifyCommandOptions&)
{
    std::fputs("quorbel: not built yet\n", stderr);
    return kExitFailure;
}

}
