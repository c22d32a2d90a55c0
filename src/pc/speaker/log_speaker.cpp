// A speaker that writes down what it would have sounded: one line per tone, "880 100".

#include "pc/speaker/speaker.h"

#include <cstdio>
#include <string>

namespace quorbel::pc {

namespace {

class LogSpeaker final : public Speaker {
public:
    LogSpeaker(Clock& clock, std::FILE* file) : Speaker(clock), m_file(file) { }
    ~LogSpeaker() override
    {
        tone_off();
        std::fclose(m_file);
    }

    void tone_on(unsigned hertz) override
    {
        tone_off();
        m_hertz = hertz;
        m_started_ms = clock().now_ms();
        m_sounding = true;
    }

    void tone_off() override
    {
        if (!m_sounding)
            return;
        m_sounding = false;
        // Each line is flushed at once so that a reader sees the tone as soon as it ends.
        std::fprintf(m_file, "%u %llu\n", m_hertz,
            static_cast<unsigned long long>(clock().now_ms() - m_started_ms));
        std::fflush(m_file);
    }

private:
    std::FILE* m_file;
    unsigned m_hertz { 0 };
    std::uint64_t m_started_ms { 0 };
    bool m_sounding { false };
};


}

Result<std::unique_ptr<Speaker>> make_log_speaker(Clock& clock, const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (!file)
        return system_error("speaker log " + path.string());
    return std::make_unique<LogSpeaker>(clock, file);
}

}
