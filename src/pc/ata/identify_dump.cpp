#include "pc/ata/identify_dump.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace quorbel::pc {

namespace {

constexpr std::size_t kRawBlockSize = 512;
constexpr std::size_t kWordCount = 256;

// What each byte is to the parser, looked up in a table: every run of the program reads a dump,
// and three chains of comparisons per byte cost more than the rest of the parse.
constexpr std::uint8_t kByteOther = 16;     // 0-15: a hex digit's value
constexpr std::uint8_t kByteSpace = 17;
constexpr std::uint8_t kByteNewline = 18;
constexpr std::uint8_t kByteComment = 19;
constexpr std::uint8_t kByteControl = 20;  // not text: the file is binary

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
    std::array<std::uint8_t, 256> classes {};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint8_t value = kByteOther;
        if (byte >= '0' && byte <= '9')
            value = static_cast<std::uint8_t>(byte - '0');
        else if (byte >= 'a' && byte <= 'f')
            value = static_cast<std::uint8_t>(byte - 'a' + 10);
        else if (byte >= 'A' && byte <= 'F')
            value = static_cast<std::uint8_t>(byte - 'A' + 10);
        else if (byte == '\n')
            value = kByteNewline;
        else if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\f' || byte == '\v')
            value = kByteSpace;
        else if (byte == '#')
            value = kByteComment;
        else if (byte < 0x20 || byte == 0x7F)
            value = kByteControl;  // text may hold UTF-8 in its comments, but no control bytes
        classes[byte] = value;
    }
    return classes;
}();

bool is_space(unsigned char byte)
{
    return kByteClasses[byte] == kByteSpace || kByteClasses[byte] == kByteNewline;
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
        if (kByteClasses[byte] == kByteControl)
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
        std::uint8_t kind = kByteClasses[bytes[index]];
        if (kind == kByteNewline) {
            ++line;
            ++index;
            continue;
        }
        if (kind == kByteSpace) {
            ++index;
            continue;
        }
        if (kind == kByteComment) {
            while (index < bytes.size() && bytes[index] != '\n')
                ++index;
            continue;
        }
        std::size_t start = index;
        while (index < bytes.size() && !is_space(bytes[index]) && bytes[index] != '#')
            ++index;
        auto token = bytes.subspan(start, index - start);
        // The message is only put together when there is something to say: 256 good words
        // are the common case, and a string per word was most of the cost of a whole run.
        auto where = [&] { return name + ":" + std::to_string(line) + ": "; };
        if (token.size() != 4)
            return plain_error(where() + "bad hex word '" + printable(token) + "' (four hex digits expected)");
        unsigned value = 0;
        for (unsigned char digit : token) {
            unsigned nibble = kByteClasses[digit];
            if (nibble >= kByteOther)
                return plain_error(where() + "bad hex word '" + printable(token) + "'");
            value = (value << 4) | nibble;
        }
        if (count == kWordCount)
            return plain_error(where() + "more than 256 words");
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
    int fd = ::open(file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return system_error(file.string());
    // A dump is a few kilobytes at most: whole chunks, not a byte at a time, and never more
    // than the bound (/dev/zero or an endless pipe would take all memory).
    std::vector<char> contents;
    char chunk[4096];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int cause = errno;
            ::close(fd);
            return system_error(file.string(), cause);
        }
        if (got == 0)
            break;
        contents.insert(contents.end(), chunk, chunk + got);
        if (contents.size() > kMaxIdentifyDumpBytes) {
            ::close(fd);
            return plain_error(file.string() + ": an identify dump is at most 1 MiB, this one is larger");
        }
    }
    ::close(fd);
    return parse_identify_dump(std::as_bytes(std::span(contents)), file.string());
}

}
