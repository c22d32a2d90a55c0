#pragma once
// The PC speaker: a tone on at a frequency, the tone off, and a millisecond busy wait.

#include "pc/speaker/clock.h"
#include "base/error.h"

#include <filesystem>
#include <memory>

namespace quorbel::pc {

class Speaker {
public:
    explicit Speaker(Clock& clock) : m_clock(clock) { }
    virtual ~Speaker() = default;

    /// Start a tone of `hertz` (replacing one that sounds).
    virtual void tone_on(unsigned hertz) = 0;
    /// Silence the speaker; harmless when it is silent.
    virtual void tone_off() = 0;
    /// Busy-wait `ms` milliseconds on the speaker's clock.
    void wait_ms(unsigned ms) { m_clock.busy_wait_ms(ms); }

protected:
    Clock& clock() { return m_clock; }

private:
    Clock& m_clock;
};

enum class SpeakerOutput { Console, Bell, Log, None };

/// The Linux console's tone generator (KIOCSOUND on the terminal), when standard input is
/// a virtual console that lets us use it; otherwise an error saying why.
Result<std::unique_ptr<Speaker>> make_console_speaker(Clock& clock);
/// Rings the terminal bell once per tone (a BEL byte on the controlling terminal).
std::unique_ptr<Speaker> make_bell_speaker(Clock& clock);
/// Appends one line per tone to `path`: the frequency in Hz and the duration in ms ("880 100").
Result<std::unique_ptr<Speaker>> make_log_speaker(Clock& clock, const std::filesystem::path& path);
/// Silence; waits still take their time.
std::unique_ptr<Speaker> make_silent_speaker(Clock& clock);

/// The default on this PC: the console's tone generator where it works, else the bell.
std::unique_ptr<Speaker> make_default_speaker(Clock& clock);

}
