#pragma once
// Where a device on the emulated ATA channel gets its 256 identify words from.

#include "hw/identify_block.h"
#include "base/error.h"

#include <memory>

namespace quorbel::pc {

class IdentifySource {
public:
    virtual ~IdentifySource() = default;
    /// The words the device answers IDENTIFY with, as the data port delivers them. Asked
    /// afresh for every IDENTIFY command; an error makes the device abort the command.
    virtual Result<IdentifyBlock> identify() = 0;
};

/// A fixed block: a dump file's words, or a test's.
class FixedIdentify final : public IdentifySource {
public:
    explicit FixedIdentify(const IdentifyBlock& words) : m_words(words) { }
    Result<IdentifyBlock> identify() override { return m_words; }

private:
    IdentifyBlock m_words;
};

}
