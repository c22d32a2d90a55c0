/*
 * Turns a 256-word identify block into one IdentifyDescription: the raw words, the device kind,
 * trimmed texts, version bits, capacity, transfer modes, feature states, security, SATA speeds and
 * the integrity checksum. describe_identify calls the helpers in a fixed order, and each helper
 * fills its own part of the shared output record. describe_capacity depends on the kind that
 * describe_device set, and the feature values depend on the states that read_features stored just
 * before them. Values behind a closed validity gate stay unset (nullopt), so a caller can tell
 * "not reported" apart from "no".
 */
#include "drive/identify/identify_description.h"

#include <algorithm>
#include <limits>

namespace quorbel::drive::identify {

namespace {

constexpr std::uint16_t kCompactFlashSignature = 0x848A;   // word 0 of a CFA device
// A reported LBA48 count above 2^48 sectors is flagged, not dropped.
constexpr std::uint64_t kLba48Limit = std::uint64_t { 1 } << 48;
constexpr std::uint8_t kIntegritySignature = 0xA5;

std::uint16_t word_at(Words words, int index) { return words[static_cast<std::size_t>(index)]; }

/// Two words, low word first, as one number.
std::uint64_t double_word(Words words, int first)
{
    // Words 0x0010 then 0x0002 give 0x00020010.
    return std::uint64_t { word_at(words, first) } | (std::uint64_t { word_at(words, first + 1) } << 16);
}

/// Each word carries two characters, the first one in the high byte.
DriveText read_text(Words words, int first, int count)
{
    DriveText text;
    for (int index = first; index < first + count; ++index) {
        // Word 0x4142 gives "AB": the high byte comes first.
        text.as_sent.push_back(static_cast<char>(word_at(words, index) >> 8));
        text.as_sent.push_back(static_cast<char>(word_at(words, index) & 0xFF));
    }
    auto padding = [](char byte) { return byte == ' ' || byte == '\0'; };
    auto begin = std::find_if_not(text.as_sent.begin(), text.as_sent.end(), padding);
    auto end = std::find_if_not(text.as_sent.rbegin(), text.as_sent.rend(), padding).base();
    // A text of nothing but spaces and NULs leaves begin at end, so trimmed stays empty; as_sent
    // always keeps all 2 * count bytes.
    if (begin < end)
        text.trimmed.assign(begin, end);
    return text;
}

bool bit_of(Words words, const BitRef& ref) { return bit_set(word_at(words, ref.word), ref.bit); }

std::optional<bool> read_bit(Words words, const BitRef& ref)
{
    // A negative word marks a row that has no such bit, and a closed gate means the word is not
    // vouched for; both give "unknown" rather than false.
    if (ref.word < 0 || !gate_open(words, ref.gate))
        return std::nullopt;
    return bit_of(words, ref);
}

/// The generic walker: every row of the feature table, its bits read through their gates.
std::vector<FeatureState> read_features(Words words)
{
    std::vector<FeatureState> states;
    for (auto& row : feature_table()) {
        // enabled starts unknown and stays so for a feature that is absent or unknown.
        FeatureState state { &row, read_bit(words, row.supported), std::nullopt };
        // An enable bit means something only for a feature the device has.
        if (state.supported.value_or(false))
            state.enabled = read_bit(words, row.enabled);
        states.push_back(state);
    }
    return states;
}

std::vector<const BitRow*> set_rows(Words words, std::span<const BitRow> table)
{
    std::vector<const BitRow*> rows;
    for (auto& row : table) {
        // No gate is checked here: callers first make sure the word is reported, as
        // describe_identify does for the major version and SATA words.
        if (bit_set(word_at(words, row.word), row.bit))
            rows.push_back(&row);
    }
    return rows;
}

/// Modes `0..count-1` in the low bits, the selected mode in the same bits from `selected_shift`.
ModeSet read_modes(std::uint16_t word, int count, int selected_shift)
{
    ModeSet modes;
    modes.reported = true;
    std::uint16_t owned = 0;
    for (int mode = 0; mode < count; ++mode) {
        if (bit_set(word, mode))
            modes.supported.push_back(static_cast<std::uint64_t>(mode));
        if (bit_set(word, selected_shift + mode))
            modes.selected.push_back(static_cast<std::uint64_t>(mode));
        // owned collects both bit groups, and anything else set in the word is kept as reserved.
        // Word 0x0407 with count 3 and shift 8 gives supported 0-2, selected 2, owned 0x0707 and
        // reserved 0.
        owned |= static_cast<std::uint16_t>((1u << mode) | (1u << (selected_shift + mode)));
    }
    modes.reserved_bits = static_cast<std::uint16_t>(word & ~owned);
    return modes;
}

void describe_device(Words words, IdentifyDescription& out)
{
    std::uint16_t config = word_at(words, kWordGeneralConfig);
    // Tested first because 0x848A has the top bits 10 and would otherwise fall into the ATAPI
    // case.
    if (config == kCompactFlashSignature) {
        out.kind = DeviceKind::CompactFlash;
        out.removable = bit_set(config, 7);
        return;
    }
    switch (config >> 14) {
    case 0:
    case 1:   // bit 15 clear: an ATA device; bit 14 is retired
        out.kind = DeviceKind::Ata;
        out.removable = bit_set(config, 7);
        out.response_incomplete = bit_set(config, 2);
        break;
    case 2: {
        out.kind = DeviceKind::Atapi;
        out.removable = bit_set(config, 7);
        out.response_incomplete = bit_set(config, 2);
        out.atapi_device_type = (config >> 8) & 0x1Fu;
        std::uint16_t packet = config & 0x3u;
        // Packet values 2 and 3 leave the packet size unset.
        if (packet == 0)
            out.atapi_packet_bytes = 12;
        else if (packet == 1)
            out.atapi_packet_bytes = 16;
        break;
    }
    // Both top bits set: the kind stays Unknown and no other configuration bit is read.
    default:
        out.kind = DeviceKind::Unknown;
        break;
    }
}

void describe_capacity(Words words, IdentifyDescription& out)
{
    out.lba_supported = gate_open(words, Gate::Lba);
    // lba48_supported stays unknown, not false, when the command-set words are not reported.
    if (gate_open(words, Gate::CommandSets))
        out.lba48_supported = bit_set(word_at(words, kWordCommandSet2), 10);
    // A packet device reports its capacity through packet commands: words 1-6, 54-61 and
    // 100-103 are reserved for it.
    if (out.kind == DeviceKind::Atapi)
        return;

    // The default geometry is always filled for a non-packet device, so the CHS fallback below
    // always has a value.
    out.default_chs = Chs { word_at(words, kWordCylinders), word_at(words, kWordHeads),
        word_at(words, kWordSectorsPerTrack) };
    if (gate_open(words, Gate::CurrentChs)) {
        out.current_chs = Chs { word_at(words, kWordCurrentCylinders), word_at(words, kWordCurrentHeads),
            word_at(words, kWordCurrentSectors) };
        out.current_chs_sectors = double_word(words, kWordCurrentCapacity);
    }
    if (out.lba_supported)
        out.lba28_sectors = double_word(words, kWordLba28Sectors);
    if (out.lba48_supported.value_or(false)) {
        std::uint64_t sectors = 0;
        // Word 103 is shifted in first and word 100 last, so word 100 ends up as the low 16 bits.
        for (int index = 3; index >= 0; --index)
            sectors = (sectors << 16) | word_at(words, kWordLba48Sectors + index);
        out.lba48_sectors = sectors;
        out.lba48_above_limit = sectors > kLba48Limit;
    }

    // The widest scheme present wins; only presence is tested, so a present count of zero still
    // wins.
    if (out.lba48_sectors) {
        out.user_sector_source = UserSectorSource::Lba48;
        out.user_sectors = out.lba48_sectors;
    } else if (out.lba28_sectors) {
        out.user_sector_source = UserSectorSource::Lba28;
        out.user_sectors = out.lba28_sectors;
    } else {
        out.user_sector_source = UserSectorSource::Chs;
        out.user_sectors = out.default_chs->sectors();
    }

    // Without a valid word 106 a logical sector is 512 bytes, one to a physical sector.
    std::uint64_t logical = 512;
    std::uint64_t per_physical = 1;
    std::uint16_t sizes = word_at(words, kWordSectorSize);
    out.sector_sizes_reported = gate_open(words, Gate::SectorSize);
    if (out.sector_sizes_reported) {
        // The size counts 16-bit words, hence the doubling: 256 words give 512 bytes.
        if (bit_set(sizes, 12))
            logical = 2 * double_word(words, kWordLogicalSectorSize);   // counted in words
        if (bit_set(sizes, 13))
            per_physical = std::uint64_t { 1 } << (sizes & 0xFu);
    }
    out.logical_sector_size = logical;
    out.logical_per_physical = per_physical;
    out.physical_sector_size = logical * per_physical;   // at most 2^33 * 2^15
    if (gate_open(words, Gate::Alignment))
        out.alignment_offset = word_at(words, kWordAlignment) & 0x3FFFu;

    std::uint64_t bytes = 0;
    // A product past 64 bits leaves size_bytes unset rather than wrapped.
    if (!__builtin_mul_overflow(*out.user_sectors, logical, &bytes))
        out.size_bytes = bytes;
}

void describe_modes(Words words, IdentifyDescription& out)
{
    // PIO 0-2 from the retired timing mode in word 51, PIO 3 and 4 from word 64.
    std::uint16_t timing_mode = word_at(words, kWordPioTiming) >> 8;
    out.pio.reported = true;
    // Timing mode 0 still lists PIO 0, and values above 2 are capped, so 0x05 gives modes 0, 1 and
    // 2.
    for (std::uint64_t mode = 0; mode <= std::min<std::uint16_t>(timing_mode, 2); ++mode)
        out.pio.supported.push_back(mode);
    if (gate_open(words, Gate::CycleTimes)) {
        std::uint16_t advanced = word_at(words, kWordPioModes);
        // Only bits 0 and 1 of word 64 are read; its other bits are ignored.
        for (int bit = 0; bit < 2; ++bit) {
            if (bit_set(advanced, bit))
                out.pio.supported.push_back(static_cast<std::uint64_t>(3 + bit));
        }
    }

    out.multiword_dma = read_modes(word_at(words, kWordMultiwordDma), 3, 8);
    // Multiword DMA is always read; Ultra DMA modes 0-6 only when their gate is open.
    if (gate_open(words, Gate::UltraDma))
        out.ultra_dma = read_modes(word_at(words, kWordUltraDma), 7, 8);

    std::uint16_t maximum = word_at(words, kWordMultipleSectors) & 0xFFu;
    // A maximum of 0 leaves multiple_max unset.
    if (maximum != 0)
        out.multiple_max = maximum;
    if (gate_open(words, Gate::MultipleCurrent))
        out.multiple_current = word_at(words, kWordMultipleCurrent) & 0xFFu;
}

bool feature_on(const IdentifyDescription& out, std::string_view key, bool enabled)
{
    // Linear search by key; an absent key and an unknown bit both give false.
    for (auto& state : out.features) {
        if (state.row->key == key)
            return (enabled ? state.enabled : state.supported).value_or(false);
    }
    return false;
}

void describe_feature_values(Words words, IdentifyDescription& out)
{
    out.features = read_features(words);
    // The low five bits hold the depth minus one: 0 gives 1, 31 gives 32.
    if (feature_on(out, "ncq", false))
        out.queue_depth = (word_at(words, kWordQueueDepth) & 0x1Fu) + 1;
    // The level is read only when APM is enabled, not merely supported.
    if (feature_on(out, "apm", true))
        out.apm_level = word_at(words, kWordApmLevel) & 0xFFu;
    if (feature_on(out, "aam", false)) {
        out.aam_current = word_at(words, kWordAcoustic) & 0xFFu;
        out.aam_recommended = word_at(words, kWordAcoustic) >> 8;
    }
    if (feature_on(out, "trim", false))
        out.dsm_max_blocks = word_at(words, kWordDsmMaxBlocks);
    // The name is read when either the support bit or the enable bit is set; its first word ends
    // up in the top 16 bits.
    if (feature_on(out, "wwn", false) || feature_on(out, "wwn", true)) {
        std::uint64_t name = 0;
        for (int index = 0; index < 4; ++index)
            name = (name << 16) | word_at(words, kWordWorldWideName + index);
        out.world_wide_name = name;
    }
}

/// Erase times: 2 minutes a unit; bit 15 picks the long format (bits 14-0), else bits 7-0,
/// where the largest value means "more than".
void erase_time(std::uint16_t word, std::optional<std::uint64_t>& minutes, bool& above)
{
    std::uint16_t units = bit_set(word, 15) ? (word & 0x7FFFu) : (word & 0xFFu);
    std::uint16_t largest = bit_set(word, 15) ? 0x7FFF : 0xFF;
    // Zero means the time is not reported and leaves both outputs untouched. Word 0x0005 gives 10
    // minutes, 0x00FF gives 510 minutes with above set, and 0x8010 gives 32 minutes.
    if (units == 0)
        return;
    minutes = std::uint64_t { units } * 2;
    above = units == largest;
}

void describe_security(Words words, IdentifyDescription& out)
{
    std::uint16_t status = word_at(words, kWordSecurityStatus);
    auto& security = out.security;
    security.supported = bit_set(status, 0);
    // Without bit 0, every other security field keeps its default.
    if (!security.supported)
        return;
    security.enabled = bit_set(status, 1);
    security.locked = bit_set(status, 2);
    security.frozen = bit_set(status, 3);
    security.count_expired = bit_set(status, 4);
    security.enhanced_erase = bit_set(status, 5);
    security.maximum_level = bit_set(status, 8);
    erase_time(word_at(words, kWordEraseTime), security.erase_minutes, security.erase_time_above);
    erase_time(word_at(words, kWordEnhancedEraseTime), security.enhanced_erase_minutes,
        security.enhanced_erase_time_above);
    std::uint16_t revision = word_at(words, kWordMasterPasswordRevision);
    // 0x0000 and 0xFFFF both mean that no revision is reported.
    if (revision != 0x0000 && revision != 0xFFFF)
        security.master_password_revision = revision;
}

void describe_integrity(Words words, IdentifyDescription& out)
{
    std::uint16_t integrity = word_at(words, kWordIntegrity);
    if ((integrity & 0xFFu) != kIntegritySignature) {
        out.integrity = Integrity::Absent;
        return;
    }
    // The checksum byte makes the sum of all 512 bytes zero, modulo 256.
    unsigned sum = 0;
    // The sum covers the bytes of words 0-254, then the signature byte (the low half of word 255);
    // the stored checksum is the high half of word 255.
    for (std::size_t index = 0; index < 255; ++index)
        sum += (words[index] & 0xFFu) + (words[index] >> 8);
    sum += kIntegritySignature;
    out.checksum_stored = static_cast<std::uint8_t>(integrity >> 8);
    // A low sum byte of 0x3C gives 0xC4; a low byte of 0 gives 0x100, which the cast turns into 0.
    out.checksum_expected = static_cast<std::uint8_t>(0x100u - (sum & 0xFFu));
    out.integrity = out.checksum_stored == out.checksum_expected ? Integrity::Valid : Integrity::Invalid;
}

}

IdentifyDescription describe_identify(Words words)
{
    IdentifyDescription out;
    std::copy(words.begin(), words.end(), out.words.begin());

    // This must run before describe_capacity, which skips the geometry words for the packet-device
    // kind set here.
    describe_device(words, out);
    out.model = read_text(words, kWordModelStart, kWordModelCount);
    out.serial = read_text(words, kWordSerialStart, kWordSerialCount);
    out.firmware = read_text(words, kWordFirmwareStart, kWordFirmwareCount);

    std::uint16_t major = word_at(words, kWordMajorVersion);
    // A version word of all zeros or all ones is not reported, and major_versions then stays
    // empty.
    if (major != 0x0000 && major != 0xFFFF) {
        out.major_versions = set_rows(words, major_version_table());
        std::uint16_t known = 0;
        for (auto* row : out.major_versions)
            known |= static_cast<std::uint16_t>(1u << row->bit);
        // Bits set in the word that have no row in the table are kept as reserved.
        out.major_reserved_bits = static_cast<std::uint16_t>(major & ~known);
    }

    describe_capacity(words, out);

    // 0: not reported; 1: non-rotating; 0x0401-0xFFFE: rpm; everything else is reserved.
    std::uint16_t rate = word_at(words, kWordRotationRate);
    if (rate == 1 || (rate >= 0x0401 && rate <= 0xFFFE))
        out.rotation_rate = rate;
    // Only the low four bits are kept; the rest of the word is dropped.
    out.form_factor = word_at(words, kWordFormFactor) & 0xFu;

    describe_modes(words, out);
    describe_feature_values(words, out);
    describe_security(words, out);

    out.sata = gate_open(words, Gate::Sata);
    if (out.sata) {
        out.sata_speeds = set_rows(words, sata_speed_table());
        // Bits 1-3 hold the current speed; 0 leaves it unset.
        std::uint16_t current = (word_at(words, kWordSataCapabilities2) >> 1) & 0x7u;
        if (current != 0)
            out.sata_current_speed = current;
    }

    // It reads only the words, never earlier results, so it could run at any point in this
    // sequence.
    describe_integrity(words, out);
    return out;
}

}
