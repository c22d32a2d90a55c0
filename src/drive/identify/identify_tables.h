#pragma once
// The meanings of identify bits, written down as data with their word and bit numbers.

#include "drive/identify/identify_gates.h"

#include <span>
#include <string_view>

namespace quorbel::drive::identify {

/// One bit of one word and what it means.
struct BitRow {
    int word;
    int bit;
    std::string_view key;     // JSON
    std::string_view label;   // text
};

/// A bit that tells something about a feature, and the gate that makes it meaningful.
struct BitRef {
    int word { -1 };          // -1: the block has no such bit (the feature has no enable bit)
    int bit { 0 };
    Gate gate { Gate::Always };
};

struct FeatureRow {
    std::string_view key;
    std::string_view label;
    BitRef supported;
    BitRef enabled;
};

/// A value of a small field and its name.
struct ValueRow {
    std::uint16_t value;
    std::string_view label;
};

std::span<const GateRow> gate_table();
std::span<const BitRow> major_version_table();   // word 80
std::span<const BitRow> sata_speed_table();      // word 76
std::span<const FeatureRow> feature_table();
std::span<const ValueRow> form_factor_table();   // word 168 bits 3-0
std::span<const ValueRow> atapi_device_table();  // word 0 bits 12-8
std::span<const ValueRow> specific_config_table(); // word 2

/// The label of `value` in `table`, or empty when the table does not know it.
std::string_view value_label(std::span<const ValueRow> table, std::uint16_t value);

}
