// The silent speaker and the choice of a speaker on this PC.

#include "pc/speaker/speaker.h"

namespace quorbel::pc {

namespace {

class SilentSpeaker final : public Speaker {
public:
    using Speaker::Speaker;
    void tone_on(unsigned) override { }
    void tone_off() override { }
};

}

std::unique_ptr<Speaker> make_silent_speaker(Clock& clock)
{
    return std::make_unique<SilentSpeaker>(clock);
}

std::unique_ptr<Speaker> make_default_speaker(Clock& clock)
{
    if (auto console = make_console_speaker(clock))
        return std::move(*console);
    return make_bell_speaker(clock);
}

}
