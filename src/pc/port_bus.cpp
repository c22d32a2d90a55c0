/*
 * Keeps one process-wide port bus. install_port_bus swaps the pointer and returns the old one so
 * that it can be restored, and port_bus() aborts with a message while none is installed.
 */
#include "port_bus.h"

#include <cstdio>
#include <cstdlib>

namespace quorbel::pc {

namespace {
PortBus* g_installed_bus = nullptr;
}

PortBus& port_bus()
{
    if (!g_installed_bus) {
        std::fputs("quorbel: internal error: no port bus installed\n", stderr);
        std::abort();
    }
    return *g_installed_bus;
}

PortBus* install_port_bus(PortBus* bus)
{
    PortBus* previous = g_installed_bus;
    g_installed_bus = bus;
    return previous;
}

}
