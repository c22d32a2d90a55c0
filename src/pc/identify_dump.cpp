#include "identify_dump.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace quorbel::pc {

namespace {

constexpr std::size_t kRawBlockSize = 512;
constexpr std::size_t kWordCount = 256;

/// Text may hold UTF-8 in its comments; control bytes other than whitespace mean binary data.
bool is_text_byte(unsigned char byte)
{
    return byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\v'
        || (byte >= 0x20 && byte != 0x7F);
}

bool is_space(unsigned char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\v';
}

int hex_value(unsigned char byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (byte >= 'a' && byte <= 'f')
        return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F')
        return byte - 'A' + 10;
    return -1;
}

/// A token for an error message: printable, and short however long the token was.
std::string printable(std::span<const unsigned char> token)
{
    constexpr std::size_t kShown = 16;
    std::string text;
    for (std::size_t index = 0; index < token.size() && index < kShown; ++index) {
        unsigned char byte = token[index];
        if (byte >= 0x20 && byte < 0x7F && byte != '\'') {
            text += static_cast<char>(byte);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    if (token.size() > kShown)
        text += "...";
    return text;
}

bool is_binary(std::span<const unsigned char> bytes)
{
    for (unsigned char byte : bytes) {
        if (!is_text_byte(byte))
            return true;
    }
    return false;
}

IdentifyBlock parse_raw(std::span<const unsigned char> bytes)
{
    // Little-endian words, as the data port delivers them.
    IdentifyBlock words;
    for (std::size_t index = 0; index < kWordCount; ++index)
        words[index] = static_cast<std::uint16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
    return words;
}

/// The hdparm --Istdout layout: 256 words of four hex digits, separated by any whitespace;
/// '#' starts a comment that runs to the end of the line.
Result<IdentifyBlock> parse_text(std::span<const unsigned char> bytes, const std::string& name)
{
    IdentifyBlock words {};
    std::size_t count = 0;
    int line = 1;
    std::size_t index = 0;
    while (index < bytes.size()) {
        unsigned char byte = bytes[index];
        if (byte == '\n') {
            ++line;
            ++index;
            continue;
        }
        if (is_space(byte)) {
            ++index;
            continue;
        }
        if (byte == '#') {
            while (index < bytes.size() && bytes[index] != '\n')
                ++index;
            continue;
        }
        std::size_t start = index;
        while (index < bytes.size() && !is_space(bytes[index]) && bytes[index] != '#')
            ++index;
        auto token = bytes.subspan(start, index - start);
        std::string where = name + ":" + std::to_string(line) + ": ";
        if (token.size() != 4)
            return plain_error(where + "bad hex word '" + printable(token) + "' (four hex digits expected)");
        unsigned value = 0;
        for (unsigned char digit : token) {
            int nibble = hex_value(digit);
            if (nibble < 0)
                return plain_error(where + "bad hex word '" + printable(token) + "'");
            value = (value << 4) | static_cast<unsigned>(nibble);
        }
        if (count == kWordCount)
            return plain_error(where + "more than 256 words");
        words[count++] = static_cast<std::uint16_t>(value);
    }
    if (count == 0)
        return plain_error(name + ": no identify words (expected 256 hex words or a 512-byte block)");
    if (count != kWordCount)
        return plain_error(name + ": " + std::to_string(count) + " words, expected 256");
    return words;
}

}

Result<IdentifyBlock> parse_identify_dump(std::span<const std::byte> bytes, const std::string& name)
{
    std::span<const unsigned char> data(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (data.empty())
        return plain_error(name + ": empty file");
    // Binary data must be a whole raw block; a 512-byte text file is a text dump that is too
    // short, and the text parser says what is wrong with it.
    if (is_binary(data)) {
        if (data.size() == kRawBlockSize)
            return parse_raw(data);
        return plain_error(name + ": " + std::to_string(data.size())
            + " bytes of binary data, expected a raw block of 512 bytes or 256 hex words");
    }
    return parse_text(data, name);
}

Result<IdentifyBlock> read_identify_dump(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return system_error(file.string());
    std::vector<char> contents { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    if (in.bad())
        return system_error(file.string());
    return parse_identify_dump(std::as_bytes(std::span(contents)), file.string());
}

}
