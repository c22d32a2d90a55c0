/*
 * Sounds the error beep on a speaker set at run time; Beep stays silent until install_beep_speaker
 * has set one.
 */
#include "app/core/beep.h"

#include <cstdint>

namespace {
quorbel::pc::Speaker* g_beep_speaker = nullptr;

constexpr unsigned kBeepHertz = 880;
constexpr unsigned kToneMs = 100;
constexpr unsigned kPauseMs = 50;
}

namespace quorbel {
pc::Speaker* install_beep_speaker(pc::Speaker* speaker)
{
    auto* previous = g_beep_speaker;
    g_beep_speaker = speaker;
    return previous;
}
}

void Beep(int count)
{
    if (!g_beep_speaker)
        return;
    // The count is compared as the 16-bit number the PC program used.
    auto limit = static_cast<std::int16_t>(count);
    // For example, 65536 truncates to 0 and sounds nothing, while 65537 sounds one tone.
    for (int i = 1; i <= limit; ++i) {
        g_beep_speaker->tone_on(kBeepHertz);
        g_beep_speaker->wait_ms(kToneMs);
        g_beep_speaker->tone_off();
        g_beep_speaker->wait_ms(kPauseMs);
    }
}
