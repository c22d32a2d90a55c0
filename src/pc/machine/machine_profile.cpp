#include "pc/machine/machine_profile.h"

#include <toml.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <sstream>
#include <vector>

namespace quorbel::pc {

namespace {

// Tables as sorted maps: the same profile gives the same message every time.
using Value = toml::basic_value<toml::discard_comments, std::map, std::vector>;
using Table = Value::table_type;

/// A text from the profile made safe to print: control characters (ESC among them, in the
/// 7-bit and the UTF-8 form of C1) are shown as escapes, so a message cannot drive the terminal.
std::string shown(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        bool c1 = byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else if (c1) {
            auto code = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 15];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

class ProfileReader {
public:
    explicit ProfileReader(const std::filesystem::path& file) : m_file(file) { }

    std::unexpected<Error> error_at(const Value& node, const std::string& what) const
    {
        return error_at_line(static_cast<int>(node.location().line()), what);
    }

    std::unexpected<Error> error_at_line(int line, const std::string& what) const
    {
        return plain_error(m_file.string() + ":" + std::to_string(line) + ": " + what);
    }

    /// A typo must not pass silently: every key of a table has to be one we know. The first
    /// unknown key in the file is named.
    Result<void> only_keys(const Table& table, const std::string& where,
        std::initializer_list<std::string_view> known) const
    {
        const Table::value_type* first = nullptr;
        for (auto& entry : table) {
            bool found = false;
            for (auto name : known)
                found = found || entry.first == name;
            if (!found && (!first || entry.second.location().line() < first->second.location().line()))
                first = &entry;
        }
        if (!first)
            return {};
        std::string prefix = where.empty() ? "" : where + ": ";
        return error_at(first->second, prefix + "unknown key '" + shown(first->first) + "'");
    }

    static const Value* get(const Table& table, const std::string& key)
    {
        auto found = table.find(key);
        return found == table.end() ? nullptr : &found->second;
    }

    Result<std::string> string_value(const Value& node, const std::string& name) const
    {
        if (node.is_string())
            return node.as_string().str;
        return error_at(node, name + " must be a text in quotes");
    }

    Result<std::filesystem::path> path_value(const Value& node, const std::string& name) const
    {
        auto text = QUORBEL_TRY(string_value(node, name));
        if (text.empty())
            return error_at(node, name + " must not be empty");
        std::filesystem::path path(text);
        if (path.is_relative())
            path = m_file.parent_path() / path;
        return path.lexically_normal();
    }

    template<typename Enum>
    Result<Enum> choice(const Value& node, const std::string& name,
        std::initializer_list<std::pair<std::string_view, Enum>> choices) const
    {
        auto text = QUORBEL_TRY(string_value(node, name));
        std::string allowed;
        for (auto& [word, value] : choices) {
            if (text == word)
                return value;
            allowed += (allowed.empty() ? "" : ", ") + std::string(word);
        }
        return error_at(node, name + " \"" + shown(text) + "\" is not one of " + allowed);
    }

    Result<DriveProfile> drive(const Value& node, const std::string& name) const
    {
        auto& table = node.as_table();
        QUORBEL_TRY(only_keys(table, name, { "identify", "device", "busy-reads", "type" }));
        DriveProfile drive;
        drive.line = static_cast<int>(node.location().line());
        if (auto value = get(table, "identify")) {
            auto path = QUORBEL_TRY(path_value(*value, name + ".identify"));
            drive.identify = path;
        }
        if (auto value = get(table, "device")) {
            auto text = QUORBEL_TRY(string_value(*value, name + ".device"));
            if (text.empty())
                return error_at(*value, name + ".device must not be empty");
            drive.device = text;  // a device path is taken as written
        }
        if (drive.identify && drive.device)
            return error_at_line(drive.line, name + ": give either identify or device, not both");
        if (!drive.identify && !drive.device)
            return error_at_line(drive.line, name + ": needs identify = FILE or device = PATH");
        if (auto value = get(table, "busy-reads")) {
            if (!value->is_integer() || value->as_integer() < 0 || value->as_integer() > 1'000'000)
                return error_at(*value, name + ".busy-reads must be a whole number from 0 to 1000000");
            drive.busy_reads = static_cast<unsigned>(value->as_integer());
        }
        if (auto value = get(table, "type")) {
            auto type = QUORBEL_TRY(choice<DeviceType>(*value, name + ".type",
                { { "ata", DeviceType::Ata }, { "atapi", DeviceType::Atapi } }));
            drive.type = type;
        }
        return drive;
    }

    Result<MachineProfile> read(const Table& root) const
    {
        MachineProfile profile;
        profile.file = m_file;
        QUORBEL_TRY(only_keys(root, "", { "environment", "speaker", "ata", "drive", "cmos" }));

        if (auto node = get(root, "environment")) {
            auto environment = QUORBEL_TRY(choice<Environment>(*node, "environment",
                { { "dos", Environment::Dos }, { "windows", Environment::Windows },
                    { "desqview", Environment::DesqView },
                    { "windows+desqview", Environment::WindowsAndDesqView } }));
            profile.environment = environment;
        }

        if (auto node = get(root, "speaker")) {
            auto table = node->is_table() ? &node->as_table() : nullptr;
            if (!table)
                return error_at(*node, "speaker must be a table: [speaker]");
            QUORBEL_TRY(only_keys(*table, "speaker", { "output", "log" }));
            if (auto output = get(*table, "output")) {
                auto value = QUORBEL_TRY(choice<SpeakerOutput>(*output, "speaker.output",
                    { { "console", SpeakerOutput::Console }, { "bell", SpeakerOutput::Bell },
                        { "log", SpeakerOutput::Log }, { "none", SpeakerOutput::None } }));
                profile.speaker = value;
            }
            if (auto log = get(*table, "log")) {
                auto path = QUORBEL_TRY(path_value(*log, "speaker.log"));
                profile.speaker_log = path;
            }
            if (profile.speaker == SpeakerOutput::Log && !profile.speaker_log)
                return error_at(*node, "speaker: output \"log\" needs log = FILE");
        }

        if (auto node = get(root, "ata")) {
            auto table = node->is_table() ? &node->as_table() : nullptr;
            if (!table)
                return error_at(*node, "ata must be a table: [ata]");
            QUORBEL_TRY(only_keys(*table, "ata", { "controller" }));
            if (auto controller = get(*table, "controller")) {
                auto value = QUORBEL_TRY(choice<AtaController>(*controller, "ata.controller",
                    { { "piix", AtaController::Piix }, { "none", AtaController::None } }));
                profile.controller = value;
            }
        }

        if (auto node = get(root, "drive")) {
            auto table = node->is_table() ? &node->as_table() : nullptr;
            if (!table)
                return error_at(*node, "drive must hold tables: [drive.C], [drive.D]");
            for (auto& [key, value] : *table) {
                std::string letter = shown(key);
                int index = letter == "C" ? 0 : letter == "D" ? 1 : -1;
                if (index < 0)
                    return error_at(value, "drive." + letter + ": only drives C and D exist");
                if (!value.is_table())
                    return error_at(value, "drive." + letter + " must be a table: [drive." + letter + "]");
                auto drive = QUORBEL_TRY(this->drive(value, "drive." + letter));
                profile.drives[index] = drive;
            }
        }

        if (auto node = get(root, "cmos")) {
            auto table = node->is_table() ? &node->as_table() : nullptr;
            if (!table)
                return error_at(*node, "cmos must be a table: [cmos]");
            QUORBEL_TRY(only_keys(*table, "cmos", { "image", "device" }));
            if (auto image = get(*table, "image")) {
                auto path = QUORBEL_TRY(path_value(*image, "cmos.image"));
                profile.cmos.image = path;
            }
            if (auto device = get(*table, "device")) {
                auto text = QUORBEL_TRY(string_value(*device, "cmos.device"));
                profile.cmos.device = text;
            }
            if (profile.cmos.image && profile.cmos.device)
                return error_at(*node, "cmos: give either image or device, not both");
        }
        return profile;
    }

private:
    std::filesystem::path m_file;
};

/// Brackets nested deeper than this are refused before parsing: the parser descends into an
/// array or an inline table by recursion, and a profile needs no nesting at all. Every '[' and
/// '{' counts, in texts and comments too, so the bound holds whatever the grammar makes of them.
constexpr int kMaxNesting = 64;

Result<void> check_nesting(std::string_view text, const std::filesystem::path& file)
{
    int depth = 0;
    int line = 1;
    for (char c : text) {
        if (c == '\n')
            ++line;
        else if (c == '[' || c == '{')
            ++depth;
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        if (depth > kMaxNesting)
            return plain_error(file.string() + ":" + std::to_string(line) + ": brackets nested more than "
                + std::to_string(kMaxNesting) + " deep");
    }
    return {};
}

/// A TOML file is UTF-8 text; the parser checks each text it reads with the same rule, but its
/// message for a text that fails reads outside the text. So the whole file is checked first,
/// with the parser's own rule, and a text inside can then never fail it.
Result<void> check_utf8(std::string_view text, const std::filesystem::path& file)
{
    auto offset = toml::detail::check_utf8_validity(std::string(text));
    if (offset < 0)
        return {};
    auto line = 1 + std::count(text.begin(), text.begin() + offset, '\n');
    return plain_error(file.string() + ":" + std::to_string(line) + ": not UTF-8 text");
}

/// The parser's message without its source excerpt: the cause from the first line, the line
/// from the excerpt (" 12 | ..."), which points at the fault rather than at the statement.
Error syntax_error_message(const toml::syntax_error& error, const std::filesystem::path& file)
{
    std::string what = error.what();
    std::string cause = what.substr(0, what.find('\n'));
    if (cause.rfind("[error] ", 0) == 0)
        cause.erase(0, 8);
    if (cause.rfind("toml::", 0) == 0) {
        if (auto colon = cause.find(": "); colon != std::string::npos)
            cause.erase(0, colon + 2);
    }
    cause.erase(cause.find_last_not_of(' ') + 1);
    auto line = static_cast<unsigned long>(error.location().line());
    std::istringstream lines(what);
    for (std::string text; std::getline(lines, text);) {
        auto bar = text.find(" | ");
        auto digits = text.find_first_not_of(' ');
        if (bar != std::string::npos && digits < bar
            && text.find_first_not_of("0123456789", digits) == bar) {
            line = std::stoul(text.substr(digits, bar - digits));
            break;
        }
    }
    return Error { 0, file.string() + ":" + std::to_string(line) + ": " + shown(cause) };
}

}

Result<MachineProfile> parse_machine_profile(std::string_view text, const std::filesystem::path& file)
{
    QUORBEL_TRY(check_nesting(text, file));
    QUORBEL_TRY(check_utf8(text, file));
    Value root;
    try {
        // The parser skips a UTF-8 byte-order mark at the start.
        std::istringstream in { std::string(text) };
        root = toml::parse<toml::discard_comments, std::map, std::vector>(in, file.string());
    } catch (const toml::syntax_error& error) {
        return std::unexpected(syntax_error_message(error, file));
    } catch (const toml::exception& error) {
        return plain_error(file.string() + ":" + std::to_string(error.location().line()) + ": "
            + shown(error.what()));
    } catch (const std::exception& error) {
        // A number out of range and the like, where the parser leans on the standard library.
        return plain_error(file.string() + ": " + shown(error.what()));
    }
    if (!root.is_table())
        return plain_error(file.string() + ": not a table of settings");
    return ProfileReader(file).read(root.as_table());
}

Result<MachineProfile> load_machine_profile(const std::filesystem::path& file)
{
    const std::string what = "machine profile " + file.string();
    // A profile that cannot be read is a bad argument like one that cannot be parsed: the
    // message keeps the cause, the error carries no errno (the caller exits 2, not 5).
    auto read_error = [&] { return plain_error(what + ": " + std::strerror(errno)); };
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return read_error();
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer { fd };
    auto too_big = [&] {
        return plain_error(what + ": larger than 1 MiB, which no profile is");
    };
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return read_error();
    if (S_ISREG(status.st_mode) && status.st_size > static_cast<off_t>(kMaxProfileBytes))
        return too_big();
    // Read one byte more than allowed to tell a full-size profile from an endless one.
    std::string text(kMaxProfileBytes + 1, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        ssize_t got = ::read(fd, text.data() + length, text.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return read_error();   // a directory: "Is a directory"
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    if (length > kMaxProfileBytes)
        return too_big();
    text.resize(length);
    return parse_machine_profile(text, std::filesystem::absolute(file));
}

}
