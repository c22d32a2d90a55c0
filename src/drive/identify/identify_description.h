#pragma once
// What a 256-word identify block says, decoded once, before any formatting.

#include "drive/identify/identify_tables.h"
#include "drive/identify/identify_gates.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorbel::drive::identify {

enum class DeviceKind { Ata, Atapi, CompactFlash, Unknown };

enum class Integrity { Valid, Invalid, Absent };

/// A text area of the block: the bytes in reading order, and trimmed of blanks and zeros.
struct DriveText {
    std::string as_sent;
    std::string trimmed;
};

struct Chs {
    std::uint16_t cylinders { 0 };
    std::uint16_t heads { 0 };
    std::uint16_t sectors_per_track { 0 };
    std::uint64_t sectors() const { return std::uint64_t { cylinders } * heads * sectors_per_track; }
};

enum class UserSectorSource { Lba48, Lba28, Chs, None };

/// A set of transfer modes from one word: the numbers supported, the ones selected.
struct ModeSet {
    bool reported { false };              // the word's gate is open
    std::vector<std::uint64_t> supported;
    std::vector<std::uint64_t> selected;  // more than one is a nonsense block, shown as it is
    std::uint16_t reserved_bits { 0 };    // bits set that no mode owns
};

/// A feature with its state: null when the word that would tell is not valid.
struct FeatureState {
    const FeatureRow* row { nullptr };
    std::optional<bool> supported;
    std::optional<bool> enabled;
};

struct SecurityState {
    bool supported { false };
    bool enabled { false };
    bool locked { false };
    bool frozen { false };
    bool count_expired { false };
    bool enhanced_erase { false };
    bool maximum_level { false };
    std::optional<std::uint64_t> erase_minutes;           // null: not reported
    std::optional<std::uint64_t> enhanced_erase_minutes;
    bool erase_time_above { false };                      // "more than" the value
    bool enhanced_erase_time_above { false };
    std::optional<std::uint64_t> master_password_revision;
};

struct IdentifyDescription {
    std::array<std::uint16_t, 256> words {};

    DeviceKind kind { DeviceKind::Unknown };
    bool removable { false };
    bool response_incomplete { false };
    std::optional<std::uint64_t> atapi_device_type;       // bits 12-8 of word 0
    std::optional<std::uint64_t> atapi_packet_bytes;      // 12 or 16; null when reserved

    DriveText model;
    DriveText serial;
    DriveText firmware;

    std::vector<const BitRow*> major_versions;            // empty when word 80 is blank
    std::uint16_t major_reserved_bits { 0 };

    std::optional<Chs> default_chs;                       // null for packet devices
    std::optional<Chs> current_chs;                       // gated by word 53 bit 0
    std::optional<std::uint64_t> current_chs_sectors;     // words 57-58

    bool lba_supported { false };
    std::optional<std::uint64_t> lba28_sectors;
    std::optional<bool> lba48_supported;                  // null: word 83 not valid
    std::optional<std::uint64_t> lba48_sectors;
    bool lba48_above_limit { false };                     // more than 2^48 sectors

    UserSectorSource user_sector_source { UserSectorSource::None };
    std::optional<std::uint64_t> user_sectors;            // null for packet devices

    bool sector_sizes_reported { false };                 // word 106 valid
    std::optional<std::uint64_t> logical_sector_size;     // bytes; null for packet devices
    std::optional<std::uint64_t> physical_sector_size;
    std::optional<std::uint64_t> logical_per_physical;
    std::optional<std::uint64_t> alignment_offset;        // logical sectors, word 209
    std::optional<std::uint64_t> size_bytes;              // null: overflows 64 bits or unknown

    std::optional<std::uint64_t> rotation_rate;           // 1: non-rotating, else rpm
    std::uint16_t form_factor { 0 };                      // bits 3-0 of word 168

    ModeSet pio;
    ModeSet multiword_dma;
    ModeSet ultra_dma;
    std::optional<std::uint64_t> multiple_max;            // null: READ/WRITE MULTIPLE not supported
    std::optional<std::uint64_t> multiple_current;        // null: not valid

    std::vector<FeatureState> features;                   // one per kFeatures row
    std::optional<std::uint64_t> queue_depth;             // with NCQ
    std::optional<std::uint64_t> apm_level;               // with APM enabled
    std::optional<std::uint64_t> aam_current;             // with AAM supported
    std::optional<std::uint64_t> aam_recommended;
    std::optional<std::uint64_t> dsm_max_blocks;          // with TRIM

    SecurityState security;

    bool sata { false };                                  // words 76-77 valid
    std::vector<const BitRow*> sata_speeds;
    std::optional<std::uint64_t> sata_current_speed;      // bits 3-1 of word 77; 0: not reported

    std::optional<std::uint64_t> world_wide_name;

    Integrity integrity { Integrity::Absent };
    std::uint8_t checksum_stored { 0 };
    std::uint8_t checksum_expected { 0 };                 // what makes the byte sum zero
};

/// Decode all 256 words. Pure: no I/O, never fails, never trusts a value of the block.
IdentifyDescription describe_identify(Words words);

}
