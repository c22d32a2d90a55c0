#include "machine.h"

namespace quorbel::pc {

// FIXME: the CMOS/RTC and its stores arrive with the CMOS work.
Result<CmosTarget> attach_cmos(EmulatedAt&, const MachineProfile*, std::vector<std::string>& notes)
{
    notes.push_back("cmos: none yet");
    return CmosTarget::None;
}

}
