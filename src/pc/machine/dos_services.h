#pragma once
// The answers of the three start-up probes that tell Windows and DesqView apart from plain DOS.

#include <cstdint>

namespace quorbel::pc {

/// What a PC's DOS and BIOS answer to the three interrupt calls made once at start.
class DosServices {
public:
    virtual ~DosServices() = default;
    /// INT 2Fh with AX = 4680h; the AX it returns. Windows 3.x in real or standard mode returns 0.
    virtual std::uint16_t multiplex_4680() = 0;
    /// INT 2Fh with AX = 1600h; the AL it returns. Windows in enhanced mode returns its major version.
    virtual std::uint8_t multiplex_1600() = 0;
    /// INT 15h with AX = 11DEh; the carry flag after the call. DesqView clears it; a BIOS that
    /// does not know the function sets it.
    virtual bool system_services_11de_carry() = 0;
};

/// The environments a machine profile can name.
enum class Environment { Dos, Windows, DesqView, WindowsAndDesqView };

/// The probes as a PC in that environment answers them. This host, which runs no DOS,
/// answers as plain DOS does: neither Windows nor DesqView.
class SimulatedDosServices final : public DosServices {
public:
    explicit SimulatedDosServices(Environment environment) : m_environment(environment) { }
    std::uint16_t multiplex_4680() override;
    std::uint8_t multiplex_1600() override;
    bool system_services_11de_carry() override;

private:
    bool windows() const;
    bool desqview() const;
    Environment m_environment;
};

}
