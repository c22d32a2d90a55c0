/*
 * Keeps the meaning of identify bits as constant tables, reachable only through the span accessors
 * below, plus the lookups that answer from them. Each feature row pairs a supported bit and an
 * enable bit with the gate whose words must hold data before that bit means anything. gate_open
 * decides a gate from the 256 words, and gate_reason gives the text for a closed gate. value_label
 * maps a small field's value to its name in one of the value tables. Nothing here is mutable, so
 * the lookups can be called in any order.
 */
#include "drive/identify/identify_tables.h"

namespace quorbel::drive::identify {

namespace {

// There is one row for each Gate value, and each appears exactly once, so gate_open and
// gate_reason settle on the first row whose gate matches. The bit column matters only for BitSet
// rows; Signature and NotBlank rows leave it 0. The Always row points at word 0, but its rule
// never reads that word, and its empty reason belongs to a gate that cannot close.
constexpr GateRow kGates[] = {
    { Gate::Always, GateRule::Always, 0, 0, "" },
    { Gate::CurrentChs, GateRule::BitSet, kWordFieldValidity, 0, "word 53 bit 0 clear" },
    { Gate::CycleTimes, GateRule::BitSet, kWordFieldValidity, 1, "word 53 bit 1 clear" },
    { Gate::UltraDma, GateRule::BitSet, kWordFieldValidity, 2, "word 53 bit 2 clear" },
    { Gate::MultipleCurrent, GateRule::BitSet, kWordMultipleCurrent, 8, "word 59 bit 8 clear" },
    { Gate::Lba, GateRule::BitSet, kWordCapabilities, 9, "word 49 bit 9 clear: no LBA" },
    { Gate::CommandSets, GateRule::Signature, kWordCommandSet2, 0, "word 83 bits 15-14 not 01" },
    { Gate::Extension, GateRule::Signature, kWordCommandSetExtension, 0, "word 84 bits 15-14 not 01" },
    { Gate::Enabled, GateRule::Signature, kWordCommandSetDefault, 0, "word 87 bits 15-14 not 01" },
    { Gate::SectorSize, GateRule::Signature, kWordSectorSize, 0, "word 106 bits 15-14 not 01" },
    { Gate::Alignment, GateRule::Signature, kWordAlignment, 0, "word 209 bits 15-14 not 01" },
    { Gate::Sata, GateRule::NotBlank, kWordSataCapabilities, 0, "word 76 is 0x0000 or 0xFFFF: not SATA" },
    { Gate::SataFeatures, GateRule::NotBlank, kWordSataFeaturesSupported, 0, "word 78 is 0x0000 or 0xFFFF" },
    { Gate::CommandSet3, GateRule::Signature, kWordCommandSet3, 0, "word 119 bits 15-14 not 01" },
    { Gate::CommandSet3Enabled, GateRule::Signature, kWordCommandSet3Enabled, 0, "word 120 bits 15-14 not 01" },
};

// Word 80: one bit for each major revision of the standard a device claims.
constexpr BitRow kMajorVersions[] = {
    { 80, 1, "ATA-1", "ATA-1" },
    { 80, 2, "ATA-2", "ATA-2" },
    { 80, 3, "ATA-3", "ATA-3" },
    { 80, 4, "ATA/ATAPI-4", "ATA/ATAPI-4" },
    { 80, 5, "ATA/ATAPI-5", "ATA/ATAPI-5" },
    { 80, 6, "ATA/ATAPI-6", "ATA/ATAPI-6" },
    { 80, 7, "ATA/ATAPI-7", "ATA/ATAPI-7" },
    { 80, 8, "ATA8-ACS", "ATA8-ACS" },
    { 80, 9, "ACS-2", "ACS-2" },
    { 80, 10, "ACS-3", "ACS-3" },
    { 80, 11, "ACS-4", "ACS-4" },
    { 80, 12, "ACS-5", "ACS-5" },
};

// Word 76: the signalling speeds of a SATA device.
constexpr BitRow kSataSpeeds[] = {
    { 76, 1, "1.5 Gb/s", "Gen1 1.5 Gb/s" },
    { 76, 2, "3.0 Gb/s", "Gen2 3.0 Gb/s" },
    { 76, 3, "6.0 Gb/s", "Gen3 6.0 Gb/s" },
};

// Marks a feature with no enable bit by the word -1 from the BitRef defaults. NCQ and the three
// TRIM rows use it, so only their supported bit is defined. The TRIM rows use Gate::Always because
// no validity word governs words 69 and 169 here. The SATA rows gate both word 78 and word 79 on
// SataFeatures, which tests word 78 alone.
constexpr BitRef kNoBit {};

// Feature sets: where the block says a feature is supported, and where it says it is on.
constexpr FeatureRow kFeatures[] = {
    { "smart", "SMART", { 82, 0, Gate::CommandSets }, { 85, 0, Gate::Enabled } },
    { "smart_error_log", "SMART error logging", { 84, 0, Gate::Extension }, { 87, 0, Gate::Enabled } },
    { "smart_self_test", "SMART self-test", { 84, 1, Gate::Extension }, { 87, 1, Gate::Enabled } },
    { "security", "Security", { 82, 1, Gate::CommandSets }, { 85, 1, Gate::Enabled } },
    { "power_management", "Power management", { 82, 3, Gate::CommandSets }, { 85, 3, Gate::Enabled } },
    { "packet", "PACKET command set", { 82, 4, Gate::CommandSets }, { 85, 4, Gate::Enabled } },
    { "write_cache", "Write cache", { 82, 5, Gate::CommandSets }, { 85, 5, Gate::Enabled } },
    { "read_look_ahead", "Read look-ahead", { 82, 6, Gate::CommandSets }, { 85, 6, Gate::Enabled } },
    { "hpa", "Host protected area", { 82, 10, Gate::CommandSets }, { 85, 10, Gate::Enabled } },
    { "write_buffer", "WRITE BUFFER", { 82, 12, Gate::CommandSets }, { 85, 12, Gate::Enabled } },
    { "read_buffer", "READ BUFFER", { 82, 13, Gate::CommandSets }, { 85, 13, Gate::Enabled } },
    { "nop", "NOP", { 82, 14, Gate::CommandSets }, { 85, 14, Gate::Enabled } },
    { "download_microcode", "DOWNLOAD MICROCODE", { 83, 0, Gate::CommandSets }, { 86, 0, Gate::Enabled } },
    { "apm", "Advanced power management", { 83, 3, Gate::CommandSets }, { 86, 3, Gate::Enabled } },
    { "set_max_security", "SET MAX security extension", { 83, 8, Gate::CommandSets }, { 86, 8, Gate::Enabled } },
    { "aam", "Automatic acoustic management", { 83, 9, Gate::CommandSets }, { 86, 9, Gate::Enabled } },
    { "lba48", "48-bit addressing", { 83, 10, Gate::CommandSets }, { 86, 10, Gate::Enabled } },
    { "dco", "Device configuration overlay", { 83, 11, Gate::CommandSets }, { 86, 11, Gate::Enabled } },
    { "flush_cache", "FLUSH CACHE", { 83, 12, Gate::CommandSets }, { 86, 12, Gate::Enabled } },
    { "flush_cache_ext", "FLUSH CACHE EXT", { 83, 13, Gate::CommandSets }, { 86, 13, Gate::Enabled } },
    { "gpl", "General purpose logging", { 84, 5, Gate::Extension }, { 87, 5, Gate::Enabled } },
    { "wwn", "World wide name", { 84, 8, Gate::Extension }, { 87, 8, Gate::Enabled } },
    { "write_read_verify", "Write-read-verify", { 119, 1, Gate::CommandSet3 }, { 120, 1, Gate::CommandSet3Enabled } },
    { "ncq", "Native command queuing", { 76, 8, Gate::Sata }, kNoBit },
    { "trim", "DSM TRIM", { 169, 0, Gate::Always }, kNoBit },
    { "deterministic_trim", "Deterministic read after TRIM", { 69, 14, Gate::Always }, kNoBit },
    { "trim_reads_zero", "Read zeros after TRIM", { 69, 5, Gate::Always }, kNoBit },
    { "sata_dma_setup_auto_activate", "SATA DMA setup auto-activate", { 78, 2, Gate::SataFeatures }, { 79, 2, Gate::SataFeatures } },
    { "sata_device_power_management", "SATA device-initiated PM", { 78, 3, Gate::SataFeatures }, { 79, 3, Gate::SataFeatures } },
    { "sata_async_notification", "SATA asynchronous notify", { 78, 5, Gate::SataFeatures }, { 79, 5, Gate::SataFeatures } },
    { "sata_settings_preservation", "SATA settings preservation", { 78, 6, Gate::SataFeatures }, { 79, 6, Gate::SataFeatures } },
    { "sata_devsleep", "SATA DevSleep", { 78, 8, Gate::SataFeatures }, { 79, 8, Gate::SataFeatures } },
};

// Word 168 bits 3-0.
constexpr ValueRow kFormFactors[] = {
    { 0, "not reported" },
    { 1, "5.25 inch" },
    { 2, "3.5 inch" },
    { 3, "2.5 inch" },
    { 4, "1.8 inch" },
    { 5, "less than 1.8 inch" },
    { 6, "mSATA" },
    { 7, "M.2" },
    { 8, "MicroSSD" },
    { 9, "CFast" },
};

// Word 0 bits 12-8 of a packet device: the command set it speaks.
constexpr ValueRow kAtapiDevices[] = {
    { 0x00, "direct-access device" },
    { 0x01, "sequential-access device (tape)" },
    { 0x05, "CD/DVD device" },
    { 0x07, "optical memory device" },
    { 0x1F, "unknown or no device type" },
};

// Word 2: whether the device needs SET FEATURES to spin up, and whether this block is complete.
constexpr ValueRow kSpecificConfig[] = {
    { 0x37C8, "spin-up by SET FEATURES needed, block incomplete" },
    { 0x738C, "spin-up by SET FEATURES needed, block complete" },
    { 0x8C73, "no spin-up needed, block incomplete" },
    { 0xC837, "no spin-up needed, block complete" },
};

}

// Each accessor returns a view of a table with static storage, so the spans stay valid for the
// whole program.
std::span<const GateRow> gate_table() { return kGates; }
std::span<const BitRow> major_version_table() { return kMajorVersions; }
std::span<const BitRow> sata_speed_table() { return kSataSpeeds; }
std::span<const FeatureRow> feature_table() { return kFeatures; }
std::span<const ValueRow> form_factor_table() { return kFormFactors; }
std::span<const ValueRow> atapi_device_table() { return kAtapiDevices; }
std::span<const ValueRow> specific_config_table() { return kSpecificConfig; }

// Searches the table in order, and the first row with an equal value wins. For example, form
// factor 3 gives "2.5 inch", while 12 matches no row and gives an empty view, which means the
// value is unknown rather than that its label is blank.
std::string_view value_label(std::span<const ValueRow> table, std::uint16_t value)
{
    for (auto& row : table) {
        if (row.value == value)
            return row.label;
    }
    return {};
}

// The gate is decided again on each call from the words passed in; nothing is cached between
// calls.
bool gate_open(Words words, Gate gate)
{
    for (auto& row : kGates) {
        if (row.gate != gate)
            continue;
        // Every row's word number is below 256, so this read stays inside the fixed-extent span.
        std::uint16_t word = words[static_cast<std::size_t>(row.word)];
        switch (row.rule) {
        case GateRule::Always:
            return true;
        // For example, word 53 = 0x0006 keeps CurrentChs closed because bit 0 is clear, while
        // CycleTimes and UltraDma open.
        case GateRule::BitSet:
            return bit_set(word, row.bit);
        // Only 01 in bits 15-14 counts as valid. 0x4021 & 0xC000 is 0x4000 and opens the gate,
        // while 0x0000 and 0xFFFF give 0x0000 and 0xC000 and keep it closed.
        case GateRule::Signature:
            return (word & 0xC000u) == 0x4000u;
        // Both the all-zero word and the all-one word count as absent, so a word of 0x0107 opens
        // the gate but 0xFFFF does not.
        case GateRule::NotBlank:
            return word != 0x0000 && word != 0xFFFF;
        }
    }
    // Reached only for a Gate value that has no row; such a gate counts as closed.
    return false;
}

std::string_view gate_reason(Gate gate)
{
    for (auto& row : kGates) {
        if (row.gate == gate)
            return row.why_closed;
    }
    // A Gate with no row yields this fallback instead of an empty text, so an unlisted gate still
    // has a reason to print.
    return "unknown gate";
}

}
