#include "pc/machine/dos_services.h"

namespace quorbel::pc {

bool SimulatedDosServices::windows() const
{
    return m_environment == Environment::Windows || m_environment == Environment::WindowsAndDesqView;
}

bool SimulatedDosServices::desqview() const
{
    return m_environment == Environment::DesqView || m_environment == Environment::WindowsAndDesqView;
}

std::uint16_t SimulatedDosServices::multiplex_4680()
{
    // Nobody hooks function 46h on plain DOS, so AX comes back unchanged; Windows answers 0.
    return windows() ? 0x0000 : 0x4680;
}

std::uint8_t SimulatedDosServices::multiplex_1600()
{
    // AL = 0 means no enhanced-mode Windows. The real-mode Windows that returns AX = 0 above
    // leaves this one at 0 too, so the first probe alone detects it.
    return 0x00;
}

bool SimulatedDosServices::system_services_11de_carry()
{
    // DesqView takes INT 15h AX=11DEh and clears the carry; a plain BIOS sets it.
    return !desqview();
}

}
