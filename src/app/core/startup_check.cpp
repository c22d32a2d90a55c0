#include "app/core/startup_check.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace quorbel {

StartupProbes make_startup_probes(pc::DosServices& dos)
{
    StartupProbes probes {};
    probes.multiplex_4680_ax = dos.multiplex_4680();
    probes.multiplex_1600_al = dos.multiplex_1600();
    probes.system_services_11de_carry = dos.system_services_11de_carry();
    return probes;
}

StartupVerdict decide_startup(const StartupProbes& probes)
{
    if (probes.multiplex_4680_ax == 0 || probes.multiplex_1600_al != 0)
        return StartupVerdict::Windows;
    // A BIOS sets the carry for a function it does not offer; DesqView clears it.
    if (!probes.system_services_11de_carry)
        return StartupVerdict::DesqView;
    return StartupVerdict::Run;
}

namespace {

/// Read one key: the terminal in non-canonical mode without echo, so any key counts, not
/// only Enter. A closed input counts as the key, so nothing hangs without a terminal.
void wait_for_key(int fd)
{
    termios saved {};
    bool is_terminal = tcgetattr(fd, &saved) == 0;
    if (is_terminal) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
    }
    char key;
    while (read(fd, &key, 1) < 0 && errno == EINTR) { }
    if (is_terminal)
        tcsetattr(fd, TCSANOW, &saved);
}

}

void refuse_startup(StartupVerdict verdict, std::FILE* out, int in_fd)
{
    if (verdict == StartupVerdict::Windows)
        std::fputs("This program cannot run under Microsoft Windows!\n", out);
    else
        std::fputs("This program cannot run under Quarterdeck's DesqView!\n", out);
    std::fputs("Press any key to continue...\n", out);
    // Both lines stand on the console before the wait begins.
    std::fflush(out);
    wait_for_key(in_fd);
}

}
