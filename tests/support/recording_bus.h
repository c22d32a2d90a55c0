#pragma once
// A port bus that records every access and answers status reads from a script.

#include "hw/port_bus.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quorbel::test {

struct PortAccess {
    enum class Kind { In8, Out8, In16 } kind;
    std::uint16_t port;
    std::uint16_t value;   // written, or answered
    bool operator==(const PortAccess&) const = default;
};

inline PortAccess out8(std::uint16_t port, std::uint16_t value) { return { PortAccess::Kind::Out8, port, value }; }

class RecordingBus final : public PortBus {
public:
    /// `status(n)` answers the n-th status read (counted from 1); data words come from `words`.
    std::function<std::uint8_t(unsigned)> status = [](unsigned) { return std::uint8_t { 0x00 }; };
    std::vector<std::uint16_t> words;

    std::uint8_t in8(std::uint16_t port) override
    {
        std::uint8_t value = port == 0x1F7 ? status(++m_status_reads) : 0xFF;
        record({ PortAccess::Kind::In8, port, value });
        return value;
    }
    void out8(std::uint16_t port, std::uint8_t value) override { record({ PortAccess::Kind::Out8, port, value }); }
    std::uint16_t in16(std::uint16_t port) override
    {
        std::uint16_t value = m_word_reads < words.size() ? words[m_word_reads] : 0;
        ++m_word_reads;
        record({ PortAccess::Kind::In16, port, value });
        return value;
    }

    /// Every access but status reads, which are counted instead.
    const std::vector<PortAccess>& accesses() const { return m_accesses; }
    unsigned status_reads() const { return m_status_reads; }
    unsigned word_reads() const { return m_word_reads; }

private:
    void record(const PortAccess& access)
    {
        if (access.kind == PortAccess::Kind::In8 && access.port == 0x1F7)
            return;
        m_accesses.push_back(access);
    }
    std::vector<PortAccess> m_accesses;
    unsigned m_status_reads { 0 };
    unsigned m_word_reads { 0 };
};

}
