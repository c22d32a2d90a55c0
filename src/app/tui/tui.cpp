// The full-screen program: the toolkit's application object, then TQuorbelApp's event loop.

#include "app/tui/tui.h"

#include "app/core/exit_codes.h"
#include "app/tui/classic_theme.h"
#include "app/tui/quorbel.h"
#include "app/tui/signal_quit.h"

namespace quorbel {

int run_tui(pc::Machine& machine)
{
    // The toolkit reads its own options from argv; ours have been taken already.
    static char program_name[] = "quorbel";
    char* argv[] = { program_name, nullptr };
    int argc = 1;
    finalcut::FApplication application(argc, argv);
    install_classic_theme();
    SignalQuit signal_quit;   // SIGINT, SIGTERM, SIGHUP: end the loop, restore the terminal
    {
        TQuorbelApp app(&application, machine);
        finalcut::FWidget::setMainWidget(&app);
        app.run();
        finalcut::FWidget::setMainWidget(nullptr);
    }
    return signal_quit.exit_code(kExitDone);
}

}
