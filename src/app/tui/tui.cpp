// The full-screen program: the toolkit's application object, then TQuorbelApp's event loop.

#include "app/tui/tui.h"

#include "app/core/exit_codes.h"
#include "app/tui/toolkit/classic_theme.h"
#include "app/tui/quorbel.h"
#include "app/tui/toolkit/quorbel_application.h"
#include "pc/system/terminal_input.h"
#include "pc/system/terminal_signals.h"

#include <cstdio>
#include <unistd.h>

namespace quorbel {

int run_tui(pc::Machine& machine)
{
    if (!pc::is_terminal(STDIN_FILENO)) {
        std::fputs("quorbel: standard input is not a terminal; the full-screen dialog needs one "
                   "(--report, --cmos and --identify do not)\n", stderr);
        return kExitFailure;
    }
    // Caught from here on: a signal during the toolkit's start still ends the program through
    // the event loop, with the terminal restored.
    pc::TerminalSignals signals;
    // The toolkit reads its own options from argv; ours have been taken already.
    static char program_name[] = "quorbel";
    char* argv[] = { program_name, nullptr };
    int argc = 1;
    QuorbelApplication application(argc, argv, signals);
    install_classic_theme();
    int toolkit_code = kExitDone;
    if (signals.caught() == 0) {
        TQuorbelApp app(&application, machine);
        finalcut::FWidget::setMainWidget(&app);
        // Non-zero when the toolkit could not set the terminal up (it says why).
        toolkit_code = app.run() == 0 ? kExitDone : kExitFailure;
        finalcut::FWidget::setMainWidget(nullptr);
    }
    if (signals.caught() != 0)
        return signals.exit_code(kExitDone);
    if (application.terminal_gone()) {
        std::fputs("quorbel: the terminal hung up or its input ended; the screen was closed\n", stderr);
        return kExitFailure;
    }
    return toolkit_code;
}

}
