// Logical drives: the stand-in for GetLogicalDrives, GetDriveTypeA and QueryDosDeviceA.
//
// The drives are made from the optical devices this platform has. Device number n is
// present when the environment variable ORVANE_CDROMn is set (an emulated drive, with
// or without a disc) or /dev/srN exists, for n from 0 to kMaxProbedOpticalDevices - 1. The present
// devices, in number order, get the letters D:, E:, F:, ... (C: is left for a system
// disk, as on the system these names come from), up to Z:. Each drive is of type
// kDriveCdRom and its DOS device name is "\Device\CdRom%d" with the device number, so
// a caller finds the device behind a letter from the digits at the end of that name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Drive types GetDriveTypeA answers.
constexpr unsigned kDriveUnknown = 0;
constexpr unsigned kDriveNoRootDir = 1;
constexpr unsigned kDriveRemovable = 2;
constexpr unsigned kDriveFixed = 3;
constexpr unsigned kDriveRemote = 4;
constexpr unsigned kDriveCdRom = 5;
constexpr unsigned kDriveRamDisk = 6;

constexpr int kMaxProbedOpticalDevices = 23;  // D: to Z:

struct LogicalDrive {
  char letter = 0;               // 'A' to 'Z'
  unsigned driveType = kDriveUnknown;
  std::string dosDeviceName;     // as QueryDosDeviceA answers, e.g. "\Device\CdRom0"
};

// Bit 0 for A:, bit 1 for B:, and so on.
uint32_t GetLogicalDrives();

// rootPath is "X:\" (or "X:"); kDriveNoRootDir for a letter that is not present.
unsigned GetDriveTypeA(const char* rootPath);

// deviceName is "X:"; writes the DOS device name followed by an empty string (a
// list of one name) into target and returns the characters stored, or 0 when the
// letter is not present or target is too small.
uint32_t QueryDosDeviceA(const char* deviceName, char* target, uint32_t maxChars);

// The drives made from the optical devices present now (see above).
std::vector<LogicalDrive> ListOpticalLogicalDrives();

// Tests give the whole list of drives (any letters and types); Reset brings back the
// drives made from the optical devices.
void SetLogicalDrivesForTesting(std::vector<LogicalDrive> drives);
void ResetLogicalDrivesForTesting();

}  // namespace platform
