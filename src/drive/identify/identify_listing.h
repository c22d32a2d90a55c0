#pragma once
// The decoded identify block as a listing: one walk over the description feeds an emitter,
// which writes either the text for a terminal or one JSON object. Both come from the same
// calls, so they cannot drift apart.

#include "drive/identify/drive_text.h"
#include "drive/identify/identify_description.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorbel::drive::identify {

/// Bytes from the drive (code page 437, unchecked).
struct DriveBytes {
    std::string_view bytes;
    Quoting quoting { Quoting::None };
};

using Scalar = std::variant<std::nullptr_t, bool, std::uint64_t>;
using Members = std::vector<std::pair<std::string_view, Scalar>>;

/// A value as JSON sees it. std::string holds the program's own (ASCII) texts.
using Value = std::variant<std::nullptr_t, bool, std::uint64_t, std::string, DriveBytes,
    std::vector<std::uint64_t>, std::vector<std::string>, Members>;

class IdentifyEmitter {
public:
    virtual ~IdentifyEmitter() = default;

    /// A titled group of fields. With an empty `key` its fields stay at the JSON top level;
    /// otherwise they go into an object of that name.
    virtual void begin_section(std::string_view title, std::string_view key) = 0;
    virtual void end_section() = 0;

    /// One labelled value. `shown`, when not empty, is what the text listing prints instead
    /// of the value's plain rendering (units, reasons); JSON always gets `value`.
    virtual void field(std::string_view label, std::string_view key, const Value& value,
        std::string_view shown = {}) = 0;

    /// The 256 words themselves.
    virtual void raw_words(std::string_view key, std::span<const std::uint16_t, 256> words) = 0;
};

/// Walk `description` once, in listing order, into `emitter`. `source` names where the block
/// came from ("drive C", a file name).
void walk_identify(const IdentifyDescription& description, std::string_view source, IdentifyEmitter& emitter);

/// The text listing: sections, labels aligned with dots as in the report file.
std::string identify_text(const IdentifyDescription& description, std::string_view source, TerminalText terminal);

/// One JSON object (UTF-8, indented, ending in a newline).
std::string identify_json(const IdentifyDescription& description, std::string_view source);

}
