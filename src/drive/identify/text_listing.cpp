// The text listing: a title and a rule for each section, then "Label.....: value" lines with
// the values starting in one column, as in the report file.

#include "drive/identify/identify_listing.h"

#include "drive/identify/fill.h"

#include <cstdio>

namespace quorbel::drive::identify {

namespace {

// Labels shorter than this are padded with dots up to it. A longer label is printed whole with no
// dots, which pushes its value past the column. For example, "SMART" (5 characters) gets 25 dots
// before ": ".
constexpr std::size_t kLabelWidth = 30;   // dots pad every label to this width

class TextEmitter final : public IdentifyEmitter {
public:
    explicit TextEmitter(TerminalText terminal) : m_terminal(terminal) { }

    // The key is ignored, so every section, flat or keyed, gets a title in the text.
    void begin_section(std::string_view title, std::string_view) override
    {
        // A blank line separates sections, but none goes before the first one, so the listing
        // starts with a title.
        if (!m_text.empty())
            m_text += '\n';
        m_text += title;
        m_text += '\n';
        // The rule under the title has one dash for each byte of the title.
        m_text.append(title.size(), '-');
        m_text += '\n';
    }

    // Sections are not nested in the text, so there is nothing to close.
    void end_section() override { }

    void field(std::string_view label, std::string_view, const Value& value, std::string_view shown) override
    {
        m_text += label;
        if (label.size() < kLabelWidth)
            m_text.append(kLabelWidth - label.size(), '.');
        m_text += ": ";
        // Texts built by the listing may carry bytes from the block: made safe like the rest.
        m_text += shown.empty() ? render(value) : terminal_safe(shown, m_terminal);
        m_text += '\n';
    }

    // Prints 32 rows of eight words. Each row starts with the number of its first word,
    // right-aligned in three columns, then shows each word as a space and four lowercase hex
    // digits, so 0x0C5A appears as " 0c5a".
    void raw_words(std::string_view, std::span<const std::uint16_t, 256> words) override
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        for (std::size_t row = 0; row < words.size(); row += 8) {
            char number[8];
            // The largest row number, 248, takes four bytes with its colon and fits in the
            // eight-byte buffer with the terminator.
            std::snprintf(number, sizeof number, "%3zu:", row);
            m_text += number;
            for (std::size_t column = 0; column < 8; ++column) {
                std::uint16_t word = words[row + column];
                char hex_digits[] = { ' ', kDigits[word >> 12], kDigits[(word >> 8) & 0xF],
                    kDigits[(word >> 4) & 0xF], kDigits[word & 0xF] };
                m_text.append(hex_digits, sizeof hex_digits);
            }
            m_text += '\n';
        }
    }

    // Moves the text out and leaves the buffer valid but unspecified, so call it once, after the
    // walk.
    std::string take() { return std::move(m_text); }

private:
    // Null prints as "not reported", bools as yes or no, and numbers in decimal.
    static std::string render(const Scalar& scalar)
    {
        return std::visit([](const auto& item) -> std::string {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>)
                return "not reported";
            else if constexpr (std::is_same_v<T, bool>)
                return item ? "yes" : "no";
            else
                return std::to_string(item);
        }, scalar);
    }

    std::string render(const Value& value) const
    {
        return std::visit([this](const auto& item) -> std::string {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, DriveBytes>) {
                // Drive bytes are made terminal-safe with their own quoting, and every program
                // text is made terminal-safe with none.
                return terminal_safe(item.bytes, m_terminal, item.quoting);
            } else if constexpr (std::is_same_v<T, std::vector<std::uint64_t>>) {
                std::string text;
                for (auto element : item)
                    text += (text.empty() ? "" : " ") + std::to_string(element);
                // An empty list prints "none", so the line never ends blank after the colon.
                return text.empty() ? "none" : text;
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                std::string text;
                for (auto& element : item)
                    text += (text.empty() ? "" : " ") + terminal_safe(element, m_terminal);
                return text.empty() ? "none" : text;
            } else if constexpr (std::is_same_v<T, std::string>) {
                return terminal_safe(item, m_terminal);
            } else if constexpr (std::is_same_v<T, Members>) {
                // Members print as key and value pairs joined by commas, with each value rendered
                // through the Scalar overload.
                std::string text;
                for (auto& [key, member] : item)
                    text += fill_in("{}{} {}", text.empty() ? "" : ", ", key, render(member));
                return text;
            } else {
                // The remaining alternatives are null, bool and uint64_t, which the Scalar
                // overload renders.
                return render(Scalar { item });
            }
        }, value);
    }

    TerminalText m_terminal;
    std::string m_text;
};

}

// Builds a fresh emitter for each call, so calls share no state.
std::string identify_text(const IdentifyDescription& description, std::string_view source, TerminalText terminal)
{
    TextEmitter emitter(terminal);
    walk_identify(description, source, emitter);
    return emitter.take();
}

}
