#include "pc/system/signal_hold.h"

#include <initializer_list>
#include <pthread.h>

namespace quorbel::pc {

TerminatingSignalsHeld::TerminatingSignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &m_saved);
}

TerminatingSignalsHeld::~TerminatingSignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
}

}
