// The terminal bell stands in for the speaker where no tone generator can be had.

#include "pc/speaker/speaker.h"

#include <fcntl.h>
#include <unistd.h>

namespace quorbel::pc {

namespace {

class BellSpeaker final : public Speaker {
public:
    BellSpeaker(Clock& clock, int fd) : Speaker(clock), m_fd(fd) { }
    ~BellSpeaker() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }

    void tone_on(unsigned) override
    {
        if (m_fd >= 0)
            (void)!write(m_fd, "\a", 1);  // a bell that cannot ring is no failure
    }

    void tone_off() override { }

private:
    int m_fd;
};

}

std::unique_ptr<Speaker> make_bell_speaker(Clock& clock)
{
    return std::make_unique<BellSpeaker>(clock, open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY));
}

}
