// The Linux console's PC-speaker tone, through the KIOCSOUND ioctl of a virtual console.

#include "pc/speaker/speaker.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quorbel::pc {

namespace {

// KIOCSOUND takes the PIT divisor: the timer's 1193182 Hz input divided by the tone.
constexpr unsigned long kPitInputHertz = 1193182;

class ConsoleSpeaker final : public Speaker {
public:
    ConsoleSpeaker(Clock& clock, int fd) : Speaker(clock), m_fd(fd) { }
    ~ConsoleSpeaker() override
    {
        tone_off();
        close(m_fd);
    }

    void tone_on(unsigned hertz) override
    {
        if (hertz > 0)
            ioctl(m_fd, KIOCSOUND, kPitInputHertz / hertz);
    }

    void tone_off() override { ioctl(m_fd, KIOCSOUND, 0UL); }

private:
    int m_fd;
};

}

Result<std::unique_ptr<Speaker>> make_console_speaker(Clock& clock)
{
    int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return system_error("/dev/tty");
    // KDGKBTYPE answers only on a virtual console; a pseudo-terminal refuses it.
    char keyboard_type = 0;
    if (ioctl(fd, KDGKBTYPE, &keyboard_type) != 0) {
        int saved = errno;
        close(fd);
        return system_error("/dev/tty: not a Linux virtual console (KDGKBTYPE)", saved);
    }
    // A silent tone tells whether we may drive the speaker (root or the console's owner).
    if (ioctl(fd, KIOCSOUND, 0UL) != 0) {
        int saved = errno;
        close(fd);
        return system_error("/dev/tty: KIOCSOUND", saved);
    }
    return std::make_unique<ConsoleSpeaker>(clock, fd);
}

}
