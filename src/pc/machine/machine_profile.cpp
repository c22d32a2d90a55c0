#include "pc/machine/machine_profile.h"

#include <toml++/toml.h>

#include <fstream>
#include <initializer_list>
#include <sstream>

namespace quorbel::pc {

namespace {

class ProfileReader {
public:
    explicit ProfileReader(const std::filesystem::path& file) : m_file(file) { }

    std::unexpected<Error> error_at(const toml::node& node, const std::string& what) const
    {
        return error_at_line(static_cast<int>(node.source().begin.line), what);
    }

    std::unexpected<Error> error_at_line(int line, const std::string& what) const
    {
        return plain_error(m_file.string() + ":" + std::to_string(line) + ": " + what);
    }

    /// A typo must not pass silently: every key of a table has to be one we know.
    Result<void> only_keys(const toml::table& table, const std::string& where,
        std::initializer_list<std::string_view> known) const
    {
        for (auto&& [key, node] : table) {
            bool found = false;
            for (auto name : known)
                found = found || key.str() == name;
            if (!found) {
                std::string prefix = where.empty() ? "" : where + ": ";
                return error_at(node, prefix + "unknown key '" + std::string(key.str()) + "'");
            }
        }
        return {};
    }

    Result<std::string> string_value(const toml::node& node, const std::string& name) const
    {
        if (auto value = node.value<std::string>())
            return *value;
        return error_at(node, name + " must be a text in quotes");
    }

    Result<std::filesystem::path> path_value(const toml::node& node, const std::string& name) const
    {
        auto text = string_value(node, name);
        if (!text)
            return std::unexpected(text.error());
        if (text->empty())
            return error_at(node, name + " must not be empty");
        std::filesystem::path path(*text);
        if (path.is_relative())
            path = m_file.parent_path() / path;
        return path.lexically_normal();
    }

    template<typename Enum>
    Result<Enum> choice(const toml::node& node, const std::string& name,
        std::initializer_list<std::pair<std::string_view, Enum>> choices) const
    {
        auto text = string_value(node, name);
        if (!text)
            return std::unexpected(text.error());
        std::string allowed;
        for (auto& [word, value] : choices) {
            if (*text == word)
                return value;
            allowed += (allowed.empty() ? "" : ", ") + std::string(word);
        }
        return error_at(node, name + " \"" + *text + "\" is not one of " + allowed);
    }

    Result<DriveProfile> drive(const toml::table& table, const std::string& name) const
    {
        if (auto known = only_keys(table, name, { "identify", "device", "busy-reads", "type" }); !known)
            return std::unexpected(known.error());
        DriveProfile drive;
        drive.line = static_cast<int>(table.source().begin.line);
        if (auto node = table.get("identify")) {
            auto path = path_value(*node, name + ".identify");
            if (!path)
                return std::unexpected(path.error());
            drive.identify = *path;
        }
        if (auto node = table.get("device")) {
            auto text = string_value(*node, name + ".device");
            if (!text)
                return std::unexpected(text.error());
            if (text->empty())
                return error_at(*node, name + ".device must not be empty");
            drive.device = *text;  // a device path is taken as written
        }
        if (drive.identify && drive.device)
            return error_at_line(drive.line, name + ": give either identify or device, not both");
        if (!drive.identify && !drive.device)
            return error_at_line(drive.line, name + ": needs identify = FILE or device = PATH");
        if (auto node = table.get("busy-reads")) {
            auto count = node->value<std::int64_t>();
            if (!count || *count < 0 || *count > 1'000'000)
                return error_at(*node, name + ".busy-reads must be a whole number from 0 to 1000000");
            drive.busy_reads = static_cast<unsigned>(*count);
        }
        if (auto node = table.get("type")) {
            auto type = choice<DeviceType>(*node, name + ".type",
                { { "ata", DeviceType::Ata }, { "atapi", DeviceType::Atapi } });
            if (!type)
                return std::unexpected(type.error());
            drive.type = *type;
        }
        return drive;
    }

    Result<MachineProfile> read(const toml::table& root) const
    {
        MachineProfile profile;
        profile.file = m_file;
        if (auto known = only_keys(root, "", { "environment", "speaker", "ata", "drive", "cmos" }); !known)
            return std::unexpected(known.error());

        if (auto node = root.get("environment")) {
            auto environment = choice<Environment>(*node, "environment",
                { { "dos", Environment::Dos }, { "windows", Environment::Windows },
                    { "desqview", Environment::DesqView },
                    { "windows+desqview", Environment::WindowsAndDesqView } });
            if (!environment)
                return std::unexpected(environment.error());
            profile.environment = *environment;
        }

        if (auto node = root.get("speaker")) {
            auto table = node->as_table();
            if (!table)
                return error_at(*node, "speaker must be a table: [speaker]");
            if (auto known = only_keys(*table, "speaker", { "output", "log" }); !known)
                return std::unexpected(known.error());
            if (auto output = table->get("output")) {
                auto value = choice<SpeakerOutput>(*output, "speaker.output",
                    { { "console", SpeakerOutput::Console }, { "bell", SpeakerOutput::Bell },
                        { "log", SpeakerOutput::Log }, { "none", SpeakerOutput::None } });
                if (!value)
                    return std::unexpected(value.error());
                profile.speaker = *value;
            }
            if (auto log = table->get("log")) {
                auto path = path_value(*log, "speaker.log");
                if (!path)
                    return std::unexpected(path.error());
                profile.speaker_log = *path;
            }
            if (profile.speaker == SpeakerOutput::Log && !profile.speaker_log)
                return error_at(*node, "speaker: output \"log\" needs log = FILE");
        }

        if (auto node = root.get("ata")) {
            auto table = node->as_table();
            if (!table)
                return error_at(*node, "ata must be a table: [ata]");
            if (auto known = only_keys(*table, "ata", { "controller" }); !known)
                return std::unexpected(known.error());
            if (auto controller = table->get("controller")) {
                auto value = choice<AtaController>(*controller, "ata.controller",
                    { { "piix", AtaController::Piix }, { "none", AtaController::None } });
                if (!value)
                    return std::unexpected(value.error());
                profile.controller = *value;
            }
        }

        if (auto node = root.get("drive")) {
            auto table = node->as_table();
            if (!table)
                return error_at(*node, "drive must hold tables: [drive.C], [drive.D]");
            for (auto&& [key, value] : *table) {
                std::string letter(key.str());
                int index = letter == "C" ? 0 : letter == "D" ? 1 : -1;
                if (index < 0)
                    return error_at(value, "drive." + letter + ": only drives C and D exist");
                auto drive_table = value.as_table();
                if (!drive_table)
                    return error_at(value, "drive." + letter + " must be a table: [drive." + letter + "]");
                auto drive = this->drive(*drive_table, "drive." + letter);
                if (!drive)
                    return std::unexpected(drive.error());
                profile.drives[index] = *drive;
            }
        }

        if (auto node = root.get("cmos")) {
            auto table = node->as_table();
            if (!table)
                return error_at(*node, "cmos must be a table: [cmos]");
            if (auto known = only_keys(*table, "cmos", { "image", "device" }); !known)
                return std::unexpected(known.error());
            if (auto image = table->get("image")) {
                auto path = path_value(*image, "cmos.image");
                if (!path)
                    return std::unexpected(path.error());
                profile.cmos.image = *path;
            }
            if (auto device = table->get("device")) {
                auto text = string_value(*device, "cmos.device");
                if (!text)
                    return std::unexpected(text.error());
                profile.cmos.device = *text;
            }
            if (profile.cmos.image && profile.cmos.device)
                return error_at(*node, "cmos: give either image or device, not both");
        }
        return profile;
    }

private:
    std::filesystem::path m_file;
};

/// Keys, tables and values of a profile are ASCII; other bytes belong in comments and in quoted
/// texts given as a value (after '=') only. Checked before the TOML parser sees the text: it
/// asks whether a character is whitespace, which is undefined behaviour for most non-ASCII
/// characters, wherever it reads ahead or skips: in and after keys (quoted ones too), after a
/// value, after a backslash in a multi-line basic text. So a quote that does not open a value
/// (`key = 1"...`, `["k"]`, an array) starts a text that must stay ASCII.
Result<void> check_ascii_outside_texts(std::string_view text, const std::filesystem::path& file)
{
    enum class State { Plain, Comment, Basic, Literal, MultiBasic, MultiLiteral };
    State state = State::Plain;
    int line = 1;
    char last_plain = '\n';          // the last character before the text, spaces aside
    bool value_text = false;          // the text being read is a value: it may hold any character
    bool skipping_blanks = false;     // after a line-ending backslash in a multi-line basic text
    auto refused = [&] {
        return plain_error(file.string() + ":" + std::to_string(line)
            + ": only quoted texts and comments may hold characters other than ASCII");
    };
    auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool ascii = static_cast<unsigned char>(c) < 0x80;
        auto starts = [&](std::string_view what) { return text.substr(i, what.size()) == what; };
        if (c == '\n') {
            ++line;
            last_plain = '\n';
            if (state == State::Comment || state == State::Basic || state == State::Literal)
                state = State::Plain;   // a comment ends here; a one-line text is unterminated
            continue;
        }
        if (state != State::Plain && state != State::Comment && !ascii && !value_text)
            return refused();
        switch (state) {
        case State::Plain:
            if (!ascii)
                return refused();
            if (c == '"' || c == '\'')
                value_text = last_plain == '=';
            if (c == '#')
                state = State::Comment;
            else if (starts("\"\"\"")) {
                state = State::MultiBasic;
                i += 2;
            } else if (starts("'''")) {
                state = State::MultiLiteral;
                i += 2;
            } else if (c == '"')
                state = State::Basic;
            else if (c == '\'')
                state = State::Literal;
            if (c != ' ' && c != '\t')
                last_plain = c;
            break;
        case State::Comment:
            break;
        case State::Basic:
        case State::MultiBasic:
            if (skipping_blanks) {
                if (is_blank(c))
                    break;
                if (!ascii)
                    return refused();
                skipping_blanks = false;
            }
            if (c == '\\' && i + 1 < text.size()) {
                char next = text[i + 1];
                if (state == State::MultiBasic && static_cast<unsigned char>(next) >= 0x80)
                    return refused();
                if (state == State::MultiBasic && is_blank(next))
                    skipping_blanks = true;   // the parser skips blanks and line ends to the next character
                else if (next != '\n')
                    ++i;   // an escaped character, the quote included
            } else if (state == State::MultiBasic && starts("\"\"\"")) {
                state = State::Plain;
                i += 2;
            } else if (state == State::Basic && c == '"')
                state = State::Plain;
            break;
        case State::Literal:
            if (c == '\'')
                state = State::Plain;
            break;
        case State::MultiLiteral:
            if (starts("'''")) {
                state = State::Plain;
                i += 2;
            }
            break;
        }
    }
    return {};
}

}

Result<MachineProfile> parse_machine_profile(std::string_view text, const std::filesystem::path& file)
{
    if (auto ascii = check_ascii_outside_texts(text, file); !ascii)
        return std::unexpected(ascii.error());
    toml::table root;
    try {
        root = toml::parse(text, file.string());
    } catch (const toml::parse_error& error) {
        return plain_error(file.string() + ":" + std::to_string(error.source().begin.line) + ": "
            + std::string(error.description()));
    }
    return ProfileReader(file).read(root);
}

Result<MachineProfile> load_machine_profile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return system_error("machine profile " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return system_error("machine profile " + file.string());
    return parse_machine_profile(text.str(), std::filesystem::absolute(file));
}

}
