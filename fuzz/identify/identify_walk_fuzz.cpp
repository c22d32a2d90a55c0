// Fuzz target: any 512 bytes through the decoder and the listing walk, with an emitter that
// checks every call but builds no text. Many times quicker than the full listings, so it
// reaches millions of executions where those reach thousands.

#include "drive/identify/identify_listing.h"

#include <array>
#include <cstddef>
#include <cstdint>

using namespace quorbel::drive::identify;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class CheckingEmitter final : public IdentifyEmitter {
public:
    void begin_section(std::string_view title, std::string_view) override
    {
        check(!title.empty());
        ++m_depth;
    }
    void end_section() override
    {
        check(m_depth > 0);
        --m_depth;
    }
    void field(std::string_view label, std::string_view key, const Value& value, std::string_view shown) override
    {
        check(m_depth > 0 && !label.empty() && label.size() <= 30 && !key.empty());
        // Mode numbers stay within what their words can hold.
        if (auto* number = std::get_if<std::uint64_t>(&value); number && key == "udma_mode_selected")
            check(*number <= 6);
        check(shown.size() < 200);
        ++m_fields;
    }
    void raw_words(std::string_view key, std::span<const std::uint16_t, 256>) override { check(!key.empty()); }
    int m_depth { 0 };
    int m_fields { 0 };
};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint16_t, 256> words {};
    for (std::size_t index = 0; index < words.size() && 2 * index + 1 < size; ++index)
        words[index] = static_cast<std::uint16_t>(data[2 * index] | data[2 * index + 1] << 8);
    auto description = describe_identify(words);
    CheckingEmitter emitter;
    walk_identify(description, "fuzz", emitter);
    check(emitter.m_depth == 0);
    // Every block, however broken, is listed: a walk that emits no field is a fault too.
    check(emitter.m_fields > 0);
    return 0;
}
