#include "pc/system/signal_hold.h"

#include <csignal>
#include <initializer_list>
#include <pthread.h>

namespace quorbel::pc {

namespace {

// The program has one thread; the count keeps holds that end out of order from unblocking
// early or blocking for good.
int g_holds = 0;
sigset_t g_saved;

}

TerminatingSignalsHeld::TerminatingSignalsHeld()
{
    if (g_holds++ > 0)
        return;
    sigset_t held;
    sigemptyset(&held);
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &g_saved);
}

TerminatingSignalsHeld::~TerminatingSignalsHeld()
{
    if (--g_holds == 0)
        pthread_sigmask(SIG_SETMASK, &g_saved, nullptr);
}

}
