// The identify listing against hdparm's decode of real dumps, its JSON, and blocks no real
// drive sends.

#include "drive/identify/identify_listing.h"
#include "pc/ata/identify_dump.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace quorbel::drive::identify {
namespace {

using Json = nlohmann::json;

const std::string kDumpFolder = std::string(QUORBEL_SOURCE_DIR) + "/tests/data/identify/";

const char* const kDumps[] = {
    "lexar-ata-flash-card",
    "plextor-px-116a",
    "samsung-870-qvo-4tb",
    "seagate-st3160023as",
    "synth-seagate-st1144a",
    "wdc-ac22100h",
};

IdentifyBlock load_dump(const std::string& name)
{
    auto block = pc::read_identify_dump(kDumpFolder + name + ".txt");
    EXPECT_TRUE(block.has_value()) << (block ? "" : block.error().message);
    return block.value_or(IdentifyBlock {});
}

std::string trim_right(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

std::vector<std::uint64_t> numbers_after(const std::string& text, const std::string& prefix)
{
    std::vector<std::uint64_t> numbers;
    std::regex pattern("(?:^|\\s)" + prefix + "(\\d+)");
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        numbers.push_back(std::stoull((*it)[1]));
    return numbers;
}

/// What `hdparm --Istdin` printed for a dump: only the lines it printed are set.
struct HdparmView {
    std::map<std::string, std::string> values;     // "Model Number" -> "ST3160023AS"
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> chs;   // max, current
    std::string dma_line;                          // after "DMA:"
    std::string pio_line;                          // after "PIO:"
    std::map<std::string, bool> features;          // name -> enabled

    bool has(const std::string& key) const { return values.contains(key); }
    std::uint64_t number(const std::string& key) const { return std::stoull(values.at(key)); }
};

HdparmView read_hdparm(const std::string& name)
{
    HdparmView view;
    std::ifstream file(kDumpFolder + name + ".hdparm.txt");
    EXPECT_TRUE(file) << name;
    bool in_features = false;
    std::smatch match;
    for (std::string line; std::getline(file, line);) {
        static const std::regex value_line(R"(^\s+([A-Za-z0-9/ =*\-]+?):\s*(.*)$)");
        static const std::regex chs_line(R"(^\s+(cylinders|heads|sectors/track)\s+(\d+)\s+(\d+)$)");
        static const std::regex feature_line(R"(^\s+(\*?)\s+(.+)$)");
        if (std::regex_match(line, match, chs_line)) {
            view.chs[match[1]] = { std::stoull(match[2]), std::stoull(match[3]) };
        } else if (line.starts_with("Commands/features:")) {
            in_features = true;
        } else if (!line.starts_with("\t") && !line.starts_with(" ")) {
            in_features = false;
            if (line.starts_with("Checksum:"))
                view.values["Checksum"] = line.substr(10);
            if (line.starts_with("Logical Unit WWN Device Identifier:"))
                view.values["WWN"] = line.substr(36);
        } else if (in_features && std::regex_match(line, match, feature_line)) {
            if (match[2] != "Enabled\tSupported:")
                view.features[match[2]] = match[1] == "*";
        } else if (std::regex_match(line, match, value_line)) {
            std::string key = match[1];
            if (key == "DMA")
                view.dma_line = match[2];
            else if (key == "PIO")
                view.pio_line = match[2];
            else
                view.values[key] = trim_right(match[2]);
        }
    }
    return view;
}

class DumpAgainstHdparm : public testing::TestWithParam<const char*> { };

TEST_P(DumpAgainstHdparm, EveryFieldHdparmPrintsAgrees)
{
    std::string name = GetParam();
    auto words = load_dump(name);
    auto d = describe_identify(words);
    auto hdparm = read_hdparm(name);

    // Texts: hdparm pads them as sent; ours are trimmed.
    EXPECT_EQ(d.model.trimmed, trim_right(hdparm.values.at("Model Number")));
    EXPECT_EQ(d.serial.trimmed, trim_right(hdparm.values.at("Serial Number")));
    EXPECT_EQ(d.firmware.trimmed, trim_right(hdparm.values.at("Firmware Revision")));

    // Geometry. hdparm prints none for the packet device (plextor, word 0 = 0x85c0).
    if (hdparm.chs.empty()) {
        EXPECT_EQ(d.kind, DeviceKind::Atapi) << name;
        EXPECT_FALSE(d.default_chs);
    } else {
        ASSERT_TRUE(d.default_chs);
        EXPECT_EQ(d.default_chs->cylinders, hdparm.chs.at("cylinders").first);
        EXPECT_EQ(d.default_chs->heads, hdparm.chs.at("heads").first);
        EXPECT_EQ(d.default_chs->sectors_per_track, hdparm.chs.at("sectors/track").first);
        if (d.current_chs) {
            EXPECT_EQ(d.current_chs->cylinders, hdparm.chs.at("cylinders").second);
            EXPECT_EQ(d.current_chs->heads, hdparm.chs.at("heads").second);
            EXPECT_EQ(d.current_chs->sectors_per_track, hdparm.chs.at("sectors/track").second);
        } else {
            // hdparm prints 0/0/0 as the current geometry when words 54-56 are not valid:
            // synth-seagate-st1144a has word 53 = 0x0000, so they hold nothing. We say
            // "not reported" rather than 0.
            EXPECT_FALSE(bit_set(words[kWordFieldValidity], 0));
            EXPECT_EQ(hdparm.chs.at("cylinders").second, 0u);
        }
    }
    auto optional_number = [&](const std::string& key) -> std::optional<std::uint64_t> {
        return hdparm.has(key) ? std::optional(hdparm.number(key)) : std::nullopt;
    };
    EXPECT_EQ(d.current_chs_sectors, optional_number("CHS current addressable sectors"));
    // No "LBA user addressable sectors" line: synth-seagate-st1144a has word 49 = 0x0000 (no
    // LBA), and the packet device has no capacity in its block at all.
    EXPECT_EQ(d.lba28_sectors, optional_number("LBA    user addressable sectors"));
    EXPECT_EQ(d.lba48_sectors, optional_number("LBA48  user addressable sectors"));

    // Sector sizes: one line when they are equal, two when the drive reports them (word 106).
    if (hdparm.has("Logical/Physical Sector size")) {
        EXPECT_EQ(d.logical_sector_size, std::stoull(hdparm.values.at("Logical/Physical Sector size")));
        EXPECT_EQ(d.physical_sector_size, d.logical_sector_size);
    } else if (hdparm.has("Logical  Sector size")) {
        EXPECT_EQ(d.logical_sector_size, std::stoull(hdparm.values.at("Logical  Sector size")));
        EXPECT_EQ(d.physical_sector_size, std::stoull(hdparm.values.at("Physical Sector size")));
        EXPECT_EQ(d.alignment_offset.value_or(99) * *d.logical_sector_size,
            std::stoull(hdparm.values.at("Logical Sector-0 offset")));
    } else {
        EXPECT_EQ(d.kind, DeviceKind::Atapi) << "hdparm prints sector sizes for every ATA device";
        EXPECT_FALSE(d.logical_sector_size);
    }
    if (hdparm.has("device size with M = 1024*1024")) {
        EXPECT_EQ(d.size_bytes.value() >> 20, hdparm.number("device size with M = 1024*1024"));
        EXPECT_EQ(d.size_bytes.value() / 1'000'000, hdparm.number("device size with M = 1000*1000"));
    }

    // Transfer modes: "DMA: mdma0 mdma1 *mdma2 udma0 ... *udma6", a star on the selected one.
    EXPECT_EQ(d.ultra_dma.supported, numbers_after(hdparm.dma_line, R"(\*?udma)"));
    EXPECT_EQ(d.ultra_dma.selected, numbers_after(hdparm.dma_line, R"(\*udma)"));
    EXPECT_EQ(d.multiword_dma.supported, numbers_after(hdparm.dma_line, R"(\*?mdma)"));
    EXPECT_EQ(d.multiword_dma.selected, numbers_after(hdparm.dma_line, R"(\*mdma)"));
    EXPECT_EQ(d.pio.supported, numbers_after(hdparm.pio_line, "pio"));

    // Rotation rate: only the Samsung reports one (word 217 = 0x0001); for the others word
    // 217 is 0x0000 and hdparm prints no line, as we print "not reported".
    if (hdparm.has("Nominal Media Rotation Rate")) {
        auto rate = hdparm.values.at("Nominal Media Rotation Rate");
        EXPECT_EQ(d.rotation_rate, rate == "Solid State Device" ? 1u : std::stoull(rate));
    } else {
        EXPECT_EQ(words[kWordRotationRate], 0u);
        EXPECT_FALSE(d.rotation_rate);
    }

    // Integrity word: hdparm prints "Checksum: correct" for a signed block and nothing at all
    // when word 255 lacks the 0xA5 signature (wdc-ac22100h: word 255 = 0x0078; lexar,
    // plextor and synth: 0x0000). We call that "absent".
    if (hdparm.has("Checksum")) {
        EXPECT_EQ(d.integrity, hdparm.values.at("Checksum") == "correct" ? Integrity::Valid : Integrity::Invalid);
    } else {
        EXPECT_NE(words[kWordIntegrity] & 0xFF, 0xA5);
        EXPECT_EQ(d.integrity, Integrity::Absent);
    }

    if (hdparm.has("Form Factor")) {
        EXPECT_EQ(value_label(form_factor_table(), d.form_factor), hdparm.values.at("Form Factor"));
    }
    EXPECT_EQ(d.queue_depth, optional_number("Queue depth"));
    EXPECT_EQ(hdparm.has("WWN"), d.world_wide_name.has_value());
    if (hdparm.has("WWN")) {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(d.world_wide_name.value_or(0)));
        EXPECT_EQ(text, hdparm.values.at("WWN"));
    }

    // Feature sets that both name the same way: supported exactly when hdparm lists them,
    // enabled exactly when it stars them.
    const std::map<std::string_view, std::string> kSameFeature = {
        { "smart", "SMART feature set" },
        { "security", "Security Mode feature set" },
        { "power_management", "Power Management feature set" },
        { "packet", "PACKET command feature set" },
        { "write_cache", "Write cache" },
        { "read_look_ahead", "Look-ahead" },
        { "hpa", "Host Protected Area feature set" },
        { "apm", "Advanced Power Management feature set" },
        { "lba48", "48-bit Address feature set" },
        { "dco", "Device Configuration Overlay feature set" },
        { "ncq", "Native Command Queueing (NCQ)" },
        { "gpl", "General Purpose Logging feature set" },
        { "write_read_verify", "Write-Read-Verify feature set" },
    };
    for (auto& state : d.features) {
        auto same = kSameFeature.find(state.row->key);
        if (same == kSameFeature.end())
            continue;
        auto listed = hdparm.features.find(same->second);
        EXPECT_EQ(state.supported.value_or(false), listed != hdparm.features.end()) << name << ": " << same->second;
        if (listed != hdparm.features.end() && state.row->enabled.word >= 0) {
            EXPECT_EQ(state.enabled.value_or(false), listed->second) << name << ": " << same->second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(IdentifyListing, DumpAgainstHdparm, testing::ValuesIn(kDumps),
    [](const testing::TestParamInfo<const char*>& info) {
        std::string name = info.param;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

/// The JSON keys scripts rely on, per dump, worked out from the words themselves.
struct JsonCase {
    const char* dump;
    Json user_sectors;
    Json logical_sector_size;
    Json physical_sector_size;
    Json udma_mode_selected;
    Json rotation_rate;
    const char* integrity;
};

const JsonCase kJsonCases[] = {
    // Words 100-103 = beb0 d1c0 0001 0000; word 88 = 0x407f; word 217 = 0x0001.
    { "samsung-870-qvo-4tb", 7814037168u, 512, 512, 6, 1, "valid" },
    // Words 100-101 = 9eb0 12a1; word 106 = 0x0000, so 512 is assumed.
    { "seagate-st3160023as", 312581808u, 512, 512, 6, nullptr, "valid" },
    // No 48-bit addressing: words 60-61 = f040 003e; word 53 bit 2 clear: no UDMA word.
    { "wdc-ac22100h", 4124736u, 512, 512, nullptr, nullptr, "absent" },
    // Words 60-61 = f800 0001.
    { "lexar-ata-flash-card", 129024u, 512, 512, nullptr, nullptr, "absent" },
    // No LBA (word 49 = 0): the CHS product 1024 x 14 x 17.
    { "synth-seagate-st1144a", 243712u, 512, 512, nullptr, nullptr, "absent" },
    // A packet device: no capacity in the block; word 88 = 0x101f selects UDMA 4.
    { "plextor-px-116a", nullptr, nullptr, nullptr, 4, nullptr, "absent" },
};

TEST(IdentifyListing, JsonHasTheKeysScriptsUseAndRoundTripsTheWords)
{
    for (auto& expected : kJsonCases) {
        SCOPED_TRACE(expected.dump);
        auto words = load_dump(expected.dump);
        auto json = Json::parse(identify_json(describe_identify(words), expected.dump));
        auto hdparm = read_hdparm(expected.dump);
        EXPECT_EQ(json.at("model"), trim_right(hdparm.values.at("Model Number")));
        EXPECT_EQ(json.at("serial"), trim_right(hdparm.values.at("Serial Number")));
        EXPECT_EQ(json.at("firmware"), trim_right(hdparm.values.at("Firmware Revision")));
        EXPECT_EQ(json.at("user_sectors"), expected.user_sectors);
        EXPECT_EQ(json.at("logical_sector_size"), expected.logical_sector_size);
        EXPECT_EQ(json.at("physical_sector_size"), expected.physical_sector_size);
        EXPECT_EQ(json.at("udma_mode_selected"), expected.udma_mode_selected);
        EXPECT_EQ(json.at("rotation_rate"), expected.rotation_rate);
        EXPECT_EQ(json.at("integrity"), expected.integrity);
        EXPECT_TRUE(json.at("udma_modes_supported").is_array());
        EXPECT_EQ(json.at("raw_words").get<std::vector<std::uint16_t>>(),
            std::vector<std::uint16_t>(words.begin(), words.end()));
    }
}

IdentifyBlock filled(std::uint16_t value)
{
    IdentifyBlock words;
    words.fill(value);
    return words;
}

/// Put `text` into a text area the way a drive does: first character in the high byte.
void put_text(IdentifyBlock& words, int first_word, std::string_view text)
{
    for (std::size_t index = 0; index + 1 < text.size() + 1; index += 2) {
        auto high = static_cast<unsigned char>(text[index]);
        auto low = index + 1 < text.size() ? static_cast<unsigned char>(text[index + 1]) : ' ';
        words[static_cast<std::size_t>(first_word) + index / 2] = static_cast<std::uint16_t>(high << 8 | low);
    }
}

TEST(IdentifyListing, AllZeroBlockIsAnEmptyAtaDevice)
{
    auto d = describe_identify(filled(0x0000));
    EXPECT_EQ(d.kind, DeviceKind::Ata);
    EXPECT_EQ(d.model.trimmed, "");
    EXPECT_EQ(d.user_sector_source, UserSectorSource::Chs);
    EXPECT_EQ(d.user_sectors, 0u);
    EXPECT_EQ(d.size_bytes, 0u);
    EXPECT_FALSE(d.lba48_supported);
    EXPECT_FALSE(d.ultra_dma.reported);
    EXPECT_EQ(d.integrity, Integrity::Absent);
    EXPECT_TRUE(d.major_versions.empty());
}

TEST(IdentifyListing, AllOnesBlockShowsItsNonsenseAsSuch)
{
    auto words = filled(0xFFFF);
    auto d = describe_identify(words);
    EXPECT_EQ(d.kind, DeviceKind::Unknown);          // word 0 bits 15-14 = 11
    EXPECT_FALSE(d.lba48_supported);                 // word 83 bits 15-14 = 11: not valid
    EXPECT_EQ(d.user_sectors, 0xFFFFFFFFu);          // LBA28 from words 60-61
    EXPECT_FALSE(d.sector_sizes_reported);           // word 106 not valid either
    EXPECT_EQ(d.logical_sector_size, 512u);
    EXPECT_EQ(d.ultra_dma.selected.size(), 7u);      // every "selected" bit at once
    EXPECT_EQ(d.ultra_dma.reserved_bits, 0x8080);
    EXPECT_TRUE(d.major_versions.empty());           // word 80 = 0xFFFF means not reported
    EXPECT_FALSE(d.rotation_rate);                   // 0xFFFF is reserved
    EXPECT_EQ(d.integrity, Integrity::Absent);       // low byte 0xFF is no signature

    auto json = Json::parse(identify_json(d, "ones"));
    EXPECT_TRUE(json.at("udma_mode_selected").is_null());
    EXPECT_TRUE(json.at("rotation_rate").is_null());
    auto text = identify_text(d, "ones", TerminalText::Utf8);
    EXPECT_NE(text.find("several at once: udma0 udma1"), std::string::npos);
    EXPECT_NE(text.find("reserved value (word 217 = 0xFFFF)"), std::string::npos);
}

struct SectorSizeCase {
    const char* name;
    std::uint16_t word106;
    std::uint16_t word117, word118;
    std::uint64_t lba48_low;    // words 100-101
    std::uint16_t lba48_high;   // word 103
    Json logical, physical, size_bytes;
    bool above_limit;
};

const SectorSizeCase kSectorSizeCases[] = {
    // Bit 12 says words 117-118 hold the size, and they hold 0: a zero sector size, shown.
    { "zero logical size", 0x7003, 0, 0, 1000, 0, 0, 0, 0, false },
    // The largest the words can say: 2 x (2^32 - 1) bytes, 2^15 of them a physical sector.
    { "largest sizes", 0x700F, 0xFFFF, 0xFFFF, 1000, 0, 8589934590u, 8589934590u << 15, 8589934590000u, false },
    // 4096-byte logical sectors (2048 words), 1 per physical sector.
    { "4Kn", 0x5000, 2048, 0, 1000, 0, 4096, 4096, 4096000, false },
    // 512e: 8 logical per physical.
    { "512e", 0x6003, 0, 0, 1000, 0, 512, 4096, 512000, false },
    // Not valid (bits 15-14 = 11): the other bits mean nothing, 512 is assumed.
    { "word 106 not valid", 0xF00F, 0, 0, 1000, 0, 512, 512, 512000, false },
    // 2^64 - 1 sectors of 512 bytes overflow 64 bits: no size, not a wrapped one.
    { "capacity above 2^48", 0x4000, 0, 0, 0xFFFFFFFF, 0xFFFF, 512, 512, nullptr, true },
};

TEST(IdentifyListing, SectorSizesAndCapacitiesNeverWrapOrDivideByZero)
{
    for (auto& test : kSectorSizeCases) {
        SCOPED_TRACE(test.name);
        auto words = filled(0);
        words[kWordCommandSet2] = 0x4400;   // valid, 48-bit addressing
        words[kWordSectorSize] = test.word106;
        words[kWordLogicalSectorSize] = test.word117;
        words[kWordLogicalSectorSize + 1] = test.word118;
        words[kWordLba48Sectors] = static_cast<std::uint16_t>(test.lba48_low);
        words[kWordLba48Sectors + 1] = static_cast<std::uint16_t>(test.lba48_low >> 16);
        words[kWordLba48Sectors + 2] = test.lba48_high;
        words[kWordLba48Sectors + 3] = test.lba48_high;
        auto d = describe_identify(words);
        auto json = Json::parse(identify_json(d, test.name));
        EXPECT_EQ(json.at("logical_sector_size"), test.logical);
        EXPECT_EQ(json.at("physical_sector_size"), test.physical);
        EXPECT_EQ(json.at("size_bytes"), test.size_bytes);
        EXPECT_EQ(json.at("lba48_above_limit"), test.above_limit);
        auto text = identify_text(d, test.name, TerminalText::Ascii);
        if (test.logical == 0) {
            EXPECT_NE(text.find("0 bytes (words 117-118 hold 0: nonsense)"), std::string::npos);
        }
        if (test.above_limit) {
            EXPECT_NE(text.find("above 2^48"), std::string::npos);
        }
    }
}

TEST(IdentifyListing, PacketDeviceWithReservedPacketSize)
{
    auto words = filled(0);
    words[kWordGeneralConfig] = 0x8003 | (0x05 << 8);   // ATAPI CD/DVD, packet size bits 11
    words[kWordCylinders] = 1000;                       // reserved for packet devices
    auto d = describe_identify(words);
    EXPECT_EQ(d.kind, DeviceKind::Atapi);
    EXPECT_EQ(d.atapi_device_type, 5u);
    EXPECT_FALSE(d.atapi_packet_bytes);
    auto json = Json::parse(identify_json(d, "packet"));
    EXPECT_TRUE(json.at("atapi_packet_bytes").is_null());
    EXPECT_TRUE(json.at("default_chs").is_null());
    EXPECT_TRUE(json.at("user_sectors").is_null());
    EXPECT_NE(identify_text(d, "packet", TerminalText::Ascii).find("reserved (word 0 bits 1-0 = 3)"), std::string::npos);
}

TEST(IdentifyListing, ControlBytesInTextsNeverReachTheTerminal)
{
    auto words = filled(0);
    // ESC [ 2 J would clear the screen; 0x82 is e acute in code page 437.
    put_text(words, kWordModelStart, std::string("A\x1B[2J\x01\\\x82\"Z"));
    auto d = describe_identify(words);

    auto utf8 = identify_text(d, "x", TerminalText::Utf8);
    EXPECT_NE(utf8.find("Model.........................: A\\x1B[2J\\x01\\\\\xC3\xA9\"Z\n"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("\"A\\x1B[2J\\x01\\\\\xC3\xA9\\\"Z"), std::string::npos);   // the quoted form
    auto ascii = identify_text(d, "x", TerminalText::Ascii);
    EXPECT_NE(ascii.find(": A\\x1B[2J\\x01\\\\\\x82\"Z\n"), std::string::npos);
    for (auto* text : { &utf8, &ascii }) {
        for (char byte : *text)
            EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << static_cast<int>(byte);
    }

    auto json = Json::parse(identify_json(d, "x"));
    EXPECT_EQ(json.at("model"), "A\x1B[2J\x01\\\xC3\xA9\"Z");
}

TEST(IdentifyListing, BrokenChecksumIsInvalid)
{
    auto words = load_dump("samsung-870-qvo-4tb");
    words[kWordCylinders] ^= 0x0100;   // 0x3fff becomes 0x3eff: the byte sum drops by one
    auto d = describe_identify(words);
    EXPECT_EQ(d.integrity, Integrity::Invalid);
    EXPECT_EQ(d.checksum_stored, 0x32);
    EXPECT_EQ(d.checksum_expected, 0x33);
    EXPECT_EQ(Json::parse(identify_json(d, "x")).at("integrity"), "invalid");
}

/// Records every call, to check the walk itself.
class RecordingEmitter final : public IdentifyEmitter {
public:
    void begin_section(std::string_view, std::string_view key) override
    {
        m_scopes.push_back(key.empty() && !m_scopes.empty() ? m_scopes.back() : std::string(key));
    }
    void end_section() override { m_scopes.pop_back(); }
    void field(std::string_view label, std::string_view key, const Value&, std::string_view) override
    {
        EXPECT_FALSE(label.empty());
        EXPECT_LE(label.size(), 30u) << label << ": longer labels break the alignment";
        EXPECT_TRUE(m_keys.insert(m_scopes.back() + "/" + std::string(key)).second) << "key twice: " << key;
        ++m_fields;
    }
    void raw_words(std::string_view key, std::span<const std::uint16_t, 256>) override
    {
        EXPECT_TRUE(m_keys.insert(m_scopes.back() + "/" + std::string(key)).second);
    }
    std::set<std::string> m_keys;
    std::vector<std::string> m_scopes;
    int m_fields { 0 };
};

TEST(IdentifyListing, WalkGivesEveryKeyOnceAndEveryLabelFitsTheColumn)
{
    for (auto value : { std::uint16_t { 0 }, std::uint16_t { 0xFFFF } }) {
        for (auto config : { std::uint16_t { 0x0040 }, std::uint16_t { 0x85C0 } }) {
            auto words = filled(value);
            words[kWordGeneralConfig] = config;
            RecordingEmitter recorder;
            walk_identify(describe_identify(words), "x", recorder);
            EXPECT_TRUE(recorder.m_scopes.empty()) << "sections left open";
            // A walk that emits nothing would pass the checks above: it must give the fields
            // that scripts read from the JSON, whatever the block holds.
            EXPECT_GE(recorder.m_fields, 40) << std::hex << value << " " << config;
            for (const char* key : { "/model", "/serial", "/firmware", "/user_sectors", "/logical_sector_size",
                     "/physical_sector_size", "/udma_mode_selected", "/udma_modes_supported", "/rotation_rate",
                     "/integrity", "/raw_words" })
                EXPECT_TRUE(recorder.m_keys.contains(key)) << key << " for " << std::hex << value << " " << config;
        }
    }
}

TEST(IdentifyListing, TextValuesStartInOneColumn)
{
    auto text = identify_text(describe_identify(load_dump("seagate-st3160023as")), "x", TerminalText::Ascii);
    std::istringstream lines(text);
    int fields = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("..") == std::string::npos)
            continue;
        ++fields;
        EXPECT_EQ(line.substr(30, 2), ": ") << line;
    }
    EXPECT_GT(fields, 50);
}

TEST(IdentifyTables, EveryRowNamesARealBitAndAKnownGate)
{
    std::set<Gate> gates;
    for (auto& row : gate_table()) {
        EXPECT_TRUE(gates.insert(row.gate).second) << "gate listed twice";
        EXPECT_TRUE(row.word >= 0 && row.word < 256 && row.bit >= 0 && row.bit < 16);
    }
    std::set<std::string_view> keys;
    for (auto& row : feature_table()) {
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        for (auto& ref : { row.supported, row.enabled }) {
            if (ref.word < 0)
                continue;
            EXPECT_TRUE(ref.word < 256 && ref.bit >= 0 && ref.bit < 16) << row.key;
            EXPECT_TRUE(gates.contains(ref.gate)) << row.key;
        }
    }
    for (auto table : { major_version_table(), sata_speed_table() }) {
        for (auto& row : table)
            EXPECT_TRUE(row.word < 256 && row.bit >= 0 && row.bit < 16) << row.key;
    }
}

}
}
