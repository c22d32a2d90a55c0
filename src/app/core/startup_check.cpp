#include "app/core/startup_check.h"

#include "pc/system/key_wait.h"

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

void refuse_startup(StartupVerdict verdict, std::FILE* out, int in_fd)
{
    if (verdict == StartupVerdict::Windows)
        std::fputs("This program cannot run under Microsoft Windows!\n", out);
    else
        std::fputs("This program cannot run under Quarterdeck's DesqView!\n", out);
    std::fputs("Press any key to continue...\n", out);
    // Both lines stand on the console before the wait begins.
    std::fflush(out);
    pc::wait_for_one_key(in_fd);
}

}
