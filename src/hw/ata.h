#pragma once
// The primary ATA channel's task file as a driver sees it: ports, register bits and the
// commands the program uses.

#include <cstdint>

namespace quorbel::ata {

// Task file ports.
constexpr std::uint16_t kPortData = 0x1F0;
constexpr std::uint16_t kPortError = 0x1F1;          // read: error; write: features
constexpr std::uint16_t kPortSectorCount = 0x1F2;
constexpr std::uint16_t kPortLbaLow = 0x1F3;         // sector number
constexpr std::uint16_t kPortLbaMid = 0x1F4;         // cylinder low
constexpr std::uint16_t kPortLbaHigh = 0x1F5;        // cylinder high
constexpr std::uint16_t kPortDevice = 0x1F6;         // drive/head
constexpr std::uint16_t kPortStatusCommand = 0x1F7;  // read: status; write: command

// Status register bits.
constexpr std::uint8_t kStatusBusy = 0x80;            // BSY
constexpr std::uint8_t kStatusReady = 0x40;           // DRDY
constexpr std::uint8_t kStatusSeekComplete = 0x10;    // DSC
constexpr std::uint8_t kStatusDataRequest = 0x08;     // DRQ
constexpr std::uint8_t kStatusError = 0x01;           // ERR

// Error register bits.
constexpr std::uint8_t kErrorAbort = 0x04;            // ABRT: command aborted

// Device register: bits 7 and 5 always set on the old drives, bit 4 selects the slave,
// bits 3-0 the head.
constexpr std::uint8_t kDeviceSlave = 0x10;
constexpr std::uint8_t kSelectMaster = 0xA0;          // head 0 of the master
constexpr std::uint8_t kSelectSlave = kSelectMaster | kDeviceSlave;

// Commands.
constexpr std::uint8_t kCommandRecalibrate = 0x10;
constexpr std::uint8_t kCommandIdentifyPacket = 0xA1;
constexpr std::uint8_t kCommandIdentify = 0xEC;

// An ATAPI device leaves this signature in the task file after a reset or abort:
// sector count 01h, LBA low 01h, LBA mid 14h, LBA high EBh.
constexpr std::uint8_t kAtapiSignatureCount = 0x01;
constexpr std::uint8_t kAtapiSignatureLow = 0x01;
constexpr std::uint8_t kAtapiSignatureMid = 0x14;
constexpr std::uint8_t kAtapiSignatureHigh = 0xEB;

}
