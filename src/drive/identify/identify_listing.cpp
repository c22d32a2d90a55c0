/*
 * Walks a decoded identify block through an emitter as fixed sections, in the order walk_identify
 * calls them: source, device, capacity, transfer modes, features, security, Serial ATA, retired
 * words, integrity and raw words. Each section opens with begin_section and closes with
 * end_section. Every field hands the emitter a label, a key, a typed value and, where useful, a
 * display text. Most values come from the IdentifyDescription, and some come straight from its
 * copy of the words. A missing value still produces its field, with a null value and a text that
 * gives a gate reason or says a packet device has no such value.
 */
#include "drive/identify/identify_listing.h"

#include "drive/identify/fill.h"

namespace quorbel::drive::identify {

namespace {

// Always four digits, so 0x3F is shown as 0x003F.
std::string hex_word(std::uint64_t value) { return hex(value, 4); }

/// 16 lower-case hex digits, the way world wide names are written.
std::string lower_hex(std::uint64_t value)
{
    // Sixteen digits and the terminator; a 64-bit value never needs more, and leading zeros are
    // kept, so 0x1234 becomes 0000000000001234.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Maps an empty optional to a null value and a present one to a 64-bit number, so absent counts
// reach the emitter as null rather than as zero.
template<typename T>
Value maybe(const std::optional<T>& value)
{
    if (!value)
        return nullptr;
    return std::uint64_t { *value };
}

std::string mode_names(std::string_view prefix, const std::vector<std::uint64_t>& modes)
{
    std::string text;
    // Spaces go only between names: prefix udma and modes 0, 2 and 5 give udma0 udma2 udma5, and
    // an empty list gives an empty string.
    for (auto mode : modes)
        text += fill_in("{}{}{}", text.empty() ? "" : " ", prefix, mode);
    return text;
}

/// The text for a null capacity value: a packet device has none, others say why.
std::string missing(const IdentifyDescription& description, std::string_view reason)
{
    // For packet devices the reason passed in is ignored.
    if (description.kind == DeviceKind::Atapi)
        return "not applicable (packet device)";
    return fill_in("not reported ({})", reason);
}

void walk_device(const IdentifyDescription& d, IdentifyEmitter& out)
{
    out.begin_section("Device", "");
    // Kept raw because the reserved packet-size text prints its bits 1-0, and the field below
    // shows the whole word.
    std::uint16_t config = d.words[kWordGeneralConfig];
    switch (d.kind) {
    case DeviceKind::Ata:
        out.field("Kind", "device_kind", std::string("ata"), "ATA device");
        break;
    case DeviceKind::Atapi:
        out.field("Kind", "device_kind", std::string("atapi"), "ATAPI (packet) device");
        break;
    case DeviceKind::CompactFlash:
        out.field("Kind", "device_kind", std::string("cfa"), "CompactFlash device (word 0 = 0x848A)");
        break;
    case DeviceKind::Unknown:
        out.field("Kind", "device_kind", std::string("unknown"), "unknown (word 0 bits 15-14 = 11)");
        break;
    }
    out.field("General configuration", "general_configuration", std::uint64_t { config }, hex_word(config));
    out.field("Removable media", "removable", d.removable);
    if (d.kind == DeviceKind::Atapi) {
        // Dereferenced without a check: the description must set the ATAPI type whenever kind is
        // Atapi.
        auto type = *d.atapi_device_type;
        auto name = value_label(atapi_device_table(), static_cast<std::uint16_t>(type));
        // Shows two hex digits and the table label, or reserved when the table has no label: type
        // 5 without a label reads 0x05 reserved.
        out.field("ATAPI device type", "atapi_device_type", type,
            fill_in("{} {}", hex(type, 2), name.empty() ? "reserved" : name));
        out.field("Command packet size", "atapi_packet_bytes", maybe(d.atapi_packet_bytes),
            d.atapi_packet_bytes ? fill_in("{} bytes", *d.atapi_packet_bytes)
                                 : fill_in("reserved (word 0 bits 1-0 = {})", config & 3));
    }
    if (d.kind != DeviceKind::CompactFlash)
        out.field("Response incomplete", "response_incomplete", d.response_incomplete);

    std::uint16_t specific = d.words[kWordSpecificConfig];
    auto specific_name = value_label(specific_config_table(), specific);
    out.field("Specific configuration", "specific_configuration", std::uint64_t { specific },
        fill_in("{} {}", hex_word(specific), specific_name.empty() ? "(no defined meaning)" : specific_name));

    // The trimmed texts go out unquoted; the as-sent copies below are quoted, so the blanks and
    // zeros that trimming removes stay visible.
    out.field("Model", "model", DriveBytes { d.model.trimmed });
    out.field("Serial number", "serial", DriveBytes { d.serial.trimmed });
    out.field("Firmware revision", "firmware", DriveBytes { d.firmware.trimmed });
    out.field("Model as sent", "model_as_sent", DriveBytes { d.model.as_sent, Quoting::Quoted });
    out.field("Serial number as sent", "serial_as_sent", DriveBytes { d.serial.as_sent, Quoting::Quoted });
    out.field("Firmware as sent", "firmware_as_sent", DriveBytes { d.firmware.as_sent, Quoting::Quoted });

    // Keys feed the value list and labels feed the shown text, joined by single spaces.
    std::vector<std::string> versions;
    std::string versions_shown;
    for (auto* row : d.major_versions) {
        versions.emplace_back(row->key);
        versions_shown += fill_in("{}{}", versions_shown.empty() ? "" : " ", row->label);
    }
    std::uint16_t major = d.words[kWordMajorVersion];
    // A blank word 80 replaces the shown text entirely; reserved bits are appended only for a
    // non-blank word, after a comma when labels come first, as reserved bits 0xNNNN.
    if (major == 0x0000 || major == 0xFFFF)
        versions_shown = fill_in("not reported (word 80 = {})", hex_word(major));
    else if (d.major_reserved_bits != 0)
        versions_shown += fill_in("{}reserved bits {}", versions_shown.empty() ? "" : ", ",
            hex_word(d.major_reserved_bits));
    out.field("ATA major versions", "ata_major_versions", versions, versions_shown);
    std::uint16_t minor = d.words[kWordMinorVersion];
    out.field("ATA minor version", "ata_minor_version", std::uint64_t { minor }, hex_word(minor));

    // The name is a 16-digit lower-case hex string value, not a number.
    if (d.world_wide_name)
        out.field("World wide name", "world_wide_name", lower_hex(*d.world_wide_name));
    else
        out.field("World wide name", "world_wide_name", nullptr, "not reported (word 84/87 bit 8 clear)");

    auto form = value_label(form_factor_table(), d.form_factor);
    // Zero means not reported; a non-zero code without a table label is kept as the string
    // reserved, with its number given in the shown text.
    if (d.form_factor == 0)
        out.field("Form factor", "form_factor", nullptr, "not reported");
    else
        out.field("Form factor", "form_factor", std::string(form.empty() ? "reserved" : form),
            form.empty() ? fill_in("reserved (word 168 bits 3-0 = {})", d.form_factor) : std::string(form));

    std::uint16_t rate = d.words[kWordRotationRate];
    // Comparing the optional with 1 is true only when it is set and equal to 1. Any other set
    // value is shown as rpm, and an unset one falls back to the raw word, where 0 means not
    // reported and anything else is a reserved code shown in hex.
    if (d.rotation_rate == 1u)
        out.field("Rotation rate", "rotation_rate", std::uint64_t { 1 }, "non-rotating (solid state)");
    else if (d.rotation_rate)
        out.field("Rotation rate", "rotation_rate", *d.rotation_rate, fill_in("{} rpm", *d.rotation_rate));
    else if (rate == 0)
        out.field("Rotation rate", "rotation_rate", nullptr, "not reported");
    else
        out.field("Rotation rate", "rotation_rate", nullptr, fill_in("reserved value (word 217 = {})", hex_word(rate)));
    out.end_section();
}

Members chs_members(const Chs& chs)
{
    return { { "cylinders", std::uint64_t { chs.cylinders } }, { "heads", std::uint64_t { chs.heads } },
        { "sectors_per_track", std::uint64_t { chs.sectors_per_track } } };
}

std::string chs_text(const Chs& chs)
{
    // 16383, 16 and 63 read 16383/16/63 (cylinders/heads/sectors).
    return fill_in("{}/{}/{} (cylinders/heads/sectors)", chs.cylinders, chs.heads, chs.sectors_per_track);
}

void walk_capacity(const IdentifyDescription& d, IdentifyEmitter& out)
{
    out.begin_section("Capacity", "");
    if (d.default_chs) {
        out.field("Default CHS", "default_chs", chs_members(*d.default_chs), chs_text(*d.default_chs));
        // The product of all three, counted in 64 bits: 16383 x 16 x 63 = 16514064.
        out.field("CHS sectors", "chs_sectors", d.default_chs->sectors());
    } else {
        out.field("Default CHS", "default_chs", nullptr, missing(d, ""));
        out.field("CHS sectors", "chs_sectors", nullptr, missing(d, ""));
    }
    if (d.current_chs) {
        out.field("Current CHS", "current_chs", chs_members(*d.current_chs), chs_text(*d.current_chs));
        out.field("Current CHS sectors", "current_chs_sectors", maybe(d.current_chs_sectors));
    } else {
        out.field("Current CHS", "current_chs", nullptr, missing(d, gate_reason(Gate::CurrentChs)));
        out.field("Current CHS sectors", "current_chs_sectors", nullptr, missing(d, gate_reason(Gate::CurrentChs)));
    }
    out.field("LBA", "lba_supported", d.lba_supported, d.lba_supported ? "supported" : "not supported");
    out.field("LBA28 sectors", "lba28_sectors", maybe(d.lba28_sectors),
        d.lba28_sectors ? "" : missing(d, gate_reason(Gate::Lba)));
    // Three states: null when the command-set words are not valid, otherwise supported or not
    // supported.
    if (d.lba48_supported)
        out.field("48-bit addressing", "lba48_supported", *d.lba48_supported,
            *d.lba48_supported ? "supported" : "not supported");
    else
        out.field("48-bit addressing", "lba48_supported", nullptr,
            fill_in("not reported ({})", gate_reason(Gate::CommandSets)));
    // A count above 2^48 is still shown as the number, with a note, and the flag below repeats the
    // condition as a boolean.
    if (d.lba48_sectors && d.lba48_above_limit)
        out.field("LBA48 sectors", "lba48_sectors", *d.lba48_sectors,
            fill_in("{} (above 2^48: no real drive has that)", *d.lba48_sectors));
    else
        out.field("LBA48 sectors", "lba48_sectors", maybe(d.lba48_sectors),
            d.lba48_sectors ? "" : "not reported (no 48-bit addressing)");
    out.field("LBA48 above 2^48", "lba48_above_limit", d.lba48_above_limit);

    // Indexed by the UserSectorSource value, so the entries must stay in the enum's order Lba48,
    // Lba28, Chs, None; None maps to the empty string, which the fields below turn into null.
    static constexpr std::string_view kSources[] = { "lba48", "lba28", "chs", "" };
    auto source = kSources[static_cast<int>(d.user_sector_source)];
    // Reads, for example, 976773168 (from lba48), or names the CHS product when CHS is the source.
    if (d.user_sectors)
        out.field("User sectors", "user_sectors", *d.user_sectors,
            fill_in("{} (from {})", *d.user_sectors, source == "chs" ? "the CHS product" : source));
    else
        out.field("User sectors", "user_sectors", nullptr, missing(d, ""));
    out.field("User sectors from", "user_sectors_source", source.empty() ? Value { nullptr } : Value { std::string(source) },
        source.empty() ? missing(d, "") : std::string(source));

    // The physical size is dereferenced below without a check, so it must be set whenever the
    // logical size is set.
    if (!d.logical_sector_size) {
        out.field("Logical sector size", "logical_sector_size", nullptr, missing(d, ""));
        out.field("Physical sector size", "physical_sector_size", nullptr, missing(d, ""));
    } else {
        // When the sector-size gate is closed, both size texts are marked as assumed, followed by
        // the gate reason.
        std::string assumed = d.sector_sizes_reported ? "" : fill_in(", assumed: {}", gate_reason(Gate::SectorSize));
        std::string nonsense = *d.logical_sector_size == 0 ? " (words 117-118 hold 0: nonsense)" : "";
        out.field("Logical sector size", "logical_sector_size", *d.logical_sector_size,
            fill_in("{} bytes{}{}", *d.logical_sector_size, nonsense, assumed));
        out.field("Physical sector size", "physical_sector_size", maybe(d.physical_sector_size),
            fill_in("{} bytes{}", *d.physical_sector_size, assumed));
        out.field("Logical per physical sector", "logical_sectors_per_physical", maybe(d.logical_per_physical));
    }
    out.field("Logical sector 0 offset", "alignment_offset", maybe(d.alignment_offset),
        d.alignment_offset ? fill_in("{} logical sectors", *d.alignment_offset)
                           : missing(d, gate_reason(Gate::Alignment)));

    if (d.size_bytes) {
        // Both derived sizes truncate: 500107862016 bytes give 500107 MB and, shifted right by 20,
        // 476940 MiB.
        out.field("Size in bytes", "size_bytes", *d.size_bytes);
        out.field("Size in MB (10^6 bytes)", "size_mb", *d.size_bytes / 1'000'000);
        out.field("Size in MiB (2^20 bytes)", "size_mib", *d.size_bytes >> 20);
    } else {
        // When a sector count is present, a null size is shown as beyond 2^64 bytes; otherwise the
        // usual missing text is used.
        std::string why = d.user_sectors ? "beyond 2^64 bytes" : missing(d, "");
        out.field("Size in bytes", "size_bytes", nullptr, why);
        out.field("Size in MB (10^6 bytes)", "size_mb", nullptr, why);
        out.field("Size in MiB (2^20 bytes)", "size_mib", nullptr, why);
    }
    out.end_section();
}

/// Supported modes as a list, the selected one as a number, and what is wrong with the word.
void walk_mode_set(IdentifyEmitter& out, std::string_view name, std::string_view prefix, std::string_view key,
    const ModeSet& modes, std::string_view not_reported)
{
    // Keys and labels are built from the arguments: key udma and name Ultra DMA give
    // udma_modes_supported and Ultra DMA modes.
    std::string supported_key = fill_in("{}_modes_supported", key);
    std::string selected_key = fill_in("{}_mode_selected", key);
    std::string supported_label = fill_in("{} modes", name);
    std::string selected_label = fill_in("{} mode selected", name);
    // With the word's gate closed, both fields carry the caller's text, and the selected mode is
    // null.
    if (!modes.reported) {
        out.field(supported_label, supported_key, modes.supported, not_reported);
        out.field(selected_label, selected_key, nullptr, not_reported);
        return;
    }
    std::string shown = modes.supported.empty() ? "none" : mode_names(prefix, modes.supported);
    // Bits that belong to no mode are appended in hex after the mode names, as (reserved bits
    // 0xNNNN set).
    if (modes.reserved_bits != 0)
        shown += fill_in(" (reserved bits {} set)", hex_word(modes.reserved_bits));
    out.field(supported_label, supported_key, modes.supported, shown);
    // Only a single selected mode becomes a number; none gives null with the text none, and
    // several give null with all of them listed rather than one picked.
    if (modes.selected.size() == 1)
        out.field(selected_label, selected_key, modes.selected[0], mode_names(prefix, modes.selected));
    else if (modes.selected.empty())
        out.field(selected_label, selected_key, nullptr, "none");
    else
        out.field(selected_label, selected_key, nullptr,
            fill_in("several at once: {} (nonsense)", mode_names(prefix, modes.selected)));
}

void walk_modes(const IdentifyDescription& d, IdentifyEmitter& out)
{
    out.begin_section("Transfer modes", "");
    std::uint16_t capabilities = d.words[kWordCapabilities];
    // From the capabilities word, bit 8 is DMA and bit 11 is IORDY support; bit 10, read only when
    // bit 11 is set, tells whether IORDY can be disabled.
    out.field("DMA", "dma_supported", bit_set(capabilities, 8), bit_set(capabilities, 8) ? "supported" : "not supported");
    out.field("IORDY", "iordy_supported", bit_set(capabilities, 11),
        !bit_set(capabilities, 11) ? "not supported"
            : bit_set(capabilities, 10) ? "supported, can be disabled" : "supported");

    std::string pio_shown = mode_names("pio", d.pio.supported);
    // Takes the high byte of the PIO timing word; values above 2 are flagged, so 0x0300 adds (word
    // 51 timing mode 3: no such mode).
    std::uint16_t timing = d.words[kWordPioTiming] >> 8;
    if (timing > 2)
        pio_shown += fill_in(" (word 51 timing mode {}: no such mode)", timing);
    out.field("PIO modes", "pio_modes_supported", d.pio.supported, pio_shown);
    out.field("PIO mode selected", "pio_mode_selected", nullptr, "not reported by IDENTIFY");
    walk_mode_set(out, "Multiword DMA", "mdma", "mwdma", d.multiword_dma, "");
    walk_mode_set(out, "Ultra DMA", "udma", "udma", d.ultra_dma,
        fill_in("not reported ({})", gate_reason(Gate::UltraDma)));

    // The gate is read once; the lambda then shows all four cycle words as raw nanosecond counts,
    // or all four as null with the same reason.
    bool cycles = gate_open(d.words, Gate::CycleTimes);
    auto cycle = [&](std::string_view label, std::string_view key, int word) {
        if (cycles)
            out.field(label, key, std::uint64_t { d.words[static_cast<std::size_t>(word)] },
                fill_in("{} ns", d.words[static_cast<std::size_t>(word)]));
        else
            out.field(label, key, nullptr, fill_in("not reported ({})", gate_reason(Gate::CycleTimes)));
    };
    cycle("MWDMA cycle minimum", "mwdma_cycle_min_ns", kWordMwdmaCycleMin);
    cycle("MWDMA cycle recommended", "mwdma_cycle_recommended_ns", kWordMwdmaCycleRecommended);
    cycle("PIO cycle without IORDY", "pio_cycle_no_iordy_ns", kWordPioCycleNoIordy);
    cycle("PIO cycle with IORDY", "pio_cycle_iordy_ns", kWordPioCycleIordy);

    // The maximum is null only when READ/WRITE MULTIPLE is unsupported, while the current value
    // has its own gate.
    out.field("Multiple sectors maximum", "multiple_sectors_max", maybe(d.multiple_max),
        d.multiple_max ? "" : "READ/WRITE MULTIPLE not supported");
    out.field("Multiple sectors current", "multiple_sectors_current", maybe(d.multiple_current),
        d.multiple_current ? "" : fill_in("not reported ({})", gate_reason(Gate::MultipleCurrent)));
    out.end_section();
}

void walk_features(const IdentifyDescription& d, IdentifyEmitter& out)
{
    out.begin_section("Features", "features");
    for (auto& state : d.features) {
        // Each state must point at its table row; the row supplies the label, the key and the
        // gates cited in the reasons.
        auto& row = *state.row;
        Scalar supported = state.supported ? Scalar { *state.supported } : Scalar { nullptr };
        Scalar enabled = state.enabled ? Scalar { *state.enabled } : Scalar { nullptr };
        std::string shown;
        // The checks go from least known to most. Unknown support cites the support gate, and no
        // support stops there. A row whose enabled word is negative has no enable bit and stops at
        // supported. An unknown enable state cites the enable gate.
        if (!state.supported)
            shown = fill_in("not reported ({})", gate_reason(row.supported.gate));
        else if (!*state.supported)
            shown = "not supported";
        else if (row.enabled.word < 0)
            shown = "supported";
        else if (!state.enabled)
            shown = fill_in("supported, state not reported ({})", gate_reason(row.enabled.gate));
        else
            shown = *state.enabled ? "supported, enabled" : "supported, disabled";
        // The value always has both members, each true, false or null.
        out.field(row.label, row.key, Members { { "supported", supported }, { "enabled", enabled } }, shown);
    }
    // Each number is present only along with its feature, so a null value comes with a short
    // reason such as no NCQ.
    out.field("NCQ queue depth", "ncq_queue_depth", maybe(d.queue_depth), d.queue_depth ? "" : "no NCQ");
    out.field("APM level", "apm_level", maybe(d.apm_level), d.apm_level ? "" : "APM not enabled");
    out.field("AAM current value", "aam_current", maybe(d.aam_current), d.aam_current ? "" : "no AAM");
    out.field("AAM recommended value", "aam_recommended", maybe(d.aam_recommended), d.aam_recommended ? "" : "no AAM");
    out.field("DSM blocks per command", "dsm_max_blocks", maybe(d.dsm_max_blocks), d.dsm_max_blocks ? "" : "no TRIM");
    out.end_section();
}

std::string erase_text(const std::optional<std::uint64_t>& minutes, bool above)
{
    if (!minutes)
        return "not reported";
    // 30 minutes with the above flag set reads more than 30 minutes.
    return fill_in("{}{} minutes", above ? "more than " : "", *minutes);
}

void walk_security(const IdentifyDescription& d, IdentifyEmitter& out)
{
    auto& s = d.security;
    out.begin_section("Security", "security");
    std::uint16_t status = d.words[kWordSecurityStatus];
    // The raw status word is listed even when security is unsupported.
    out.field("Status word", "status_word", std::uint64_t { status }, hex_word(status));
    out.field("Supported", "supported", s.supported);
    // Without security support, the section holds only the status word and the supported flag.
    if (s.supported) {
        out.field("Enabled", "enabled", s.enabled);
        out.field("Locked", "locked", s.locked);
        out.field("Frozen", "frozen", s.frozen);
        out.field("Password count expired", "count_expired", s.count_expired);
        out.field("Enhanced erase", "enhanced_erase", s.enhanced_erase, s.enhanced_erase ? "supported" : "not supported");
        out.field("Level", "level", std::string(s.maximum_level ? "maximum" : "high"));
        out.field("Erase time", "erase_minutes", maybe(s.erase_minutes), erase_text(s.erase_minutes, s.erase_time_above));
        out.field("Enhanced erase time", "enhanced_erase_minutes", maybe(s.enhanced_erase_minutes),
            erase_text(s.enhanced_erase_minutes, s.enhanced_erase_time_above));
        out.field("Master password revision", "master_password_revision", maybe(s.master_password_revision),
            s.master_password_revision ? "" : "not reported");
    }
    out.end_section();
}

void walk_sata(const IdentifyDescription& d, IdentifyEmitter& out)
{
    out.begin_section("Serial ATA", "sata");
    out.field("Serial ATA", "supported", d.sata,
        d.sata ? "yes" : fill_in("no ({})", gate_reason(Gate::Sata)));
    if (d.sata) {
        std::vector<std::string> speeds;
        std::string shown;
        // Keys go to the value list and labels to the text, joined by commas; an empty list shows
        // none.
        for (auto* row : d.sata_speeds) {
            speeds.emplace_back(row->key);
            shown += fill_in("{}{}", shown.empty() ? "" : ", ", row->label);
        }
        out.field("Signalling speeds", "signalling_speeds", speeds, shown.empty() ? "none" : shown);
        std::string current;
        // The current speed is the key of the supported row whose bit number equals the 3-bit
        // field, so a field of 2 matches only a listed row with bit 2.
        for (auto* row : d.sata_speeds) {
            if (d.sata_current_speed && static_cast<int>(*d.sata_current_speed) == row->bit)
                current = row->key;
        }
        // There are three outcomes: not reported; a field that matches no supported speed, shown
        // as null with its number; or the matching key.
        if (!d.sata_current_speed)
            out.field("Current speed", "current_speed", nullptr, "not reported");
        else if (current.empty())
            out.field("Current speed", "current_speed", nullptr,
                fill_in("word 77 bits 3-1 = {}: not a supported speed", *d.sata_current_speed));
        else
            out.field("Current speed", "current_speed", current);
    }
    out.end_section();
}

void walk_retired(const IdentifyDescription& d, IdentifyEmitter& out)
{
    out.begin_section("Retired ATA-1 words", "");
    // These words have no gate, so each is listed as its raw number.
    auto word = [&](int index) { return std::uint64_t { d.words[static_cast<std::size_t>(index)] }; };
    out.field("Unformatted bytes per track", "bytes_per_track", word(kWordBytesPerTrack));
    out.field("Unformatted bytes per sector", "bytes_per_sector", word(kWordBytesPerSector));
    out.field("Buffer type", "buffer_type", word(kWordBufferType));
    out.field("Buffer size in sectors", "buffer_sectors", word(kWordBufferSectors));
    out.field("ECC bytes", "ecc_bytes", word(kWordEccBytes));
    out.end_section();
}

void walk_integrity(const IdentifyDescription& d, IdentifyEmitter& out)
{
    out.begin_section("Integrity", "");
    std::uint16_t integrity = d.words[kWordIntegrity];
    switch (d.integrity) {
    case Integrity::Valid:
        // A valid block shows only the stored checksum; an invalid one also shows the byte that
        // would make the sum zero.
        out.field("Integrity word", "integrity", std::string("valid"),
            fill_in("valid (signature 0xA5, checksum {})", hex(d.checksum_stored, 2)));
        break;
    case Integrity::Invalid:
        out.field("Integrity word", "integrity", std::string("invalid"),
            fill_in("invalid (checksum {}, the block needs {})", hex(d.checksum_stored, 2), hex(d.checksum_expected, 2)));
        break;
    case Integrity::Absent:
        out.field("Integrity word", "integrity", std::string("absent"),
            fill_in("absent (word 255 = {}: no 0xA5 signature)", hex_word(integrity)));
        break;
    }
    // Word 255 is also always listed raw, whatever the state.
    out.field("Word 255", "integrity_word", std::uint64_t { integrity }, hex_word(integrity));
    out.end_section();
}

}

void walk_identify(const IdentifyDescription& description, std::string_view source, IdentifyEmitter& emitter)
{
    // Sections appear in call order, and every begin_section here and in the walkers is matched by
    // an end_section before the next one opens.
    emitter.begin_section("Source", "");
    emitter.field("Identify data from", "source", std::string(source));
    emitter.end_section();
    walk_device(description, emitter);
    walk_capacity(description, emitter);
    walk_modes(description, emitter);
    walk_features(description, emitter);
    walk_security(description, emitter);
    walk_sata(description, emitter);
    walk_retired(description, emitter);
    walk_integrity(description, emitter);
    emitter.begin_section("Raw words", "");
    emitter.raw_words("raw_words", description.words);
    emitter.end_section();
}

}
