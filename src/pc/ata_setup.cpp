#include "machine.h"

namespace quorbel::pc {

// FIXME: the ATA channel and its drive sources arrive with the drives work; until then the
// channel is empty and every port at 0x1F0-0x1F7 floats.
Result<void> attach_ata_channel(EmulatedAt&, const MachineProfile*, const MachineOptions&,
    std::vector<std::string>& notes)
{
    notes.push_back("ata: no channel yet");
    return {};
}

}
