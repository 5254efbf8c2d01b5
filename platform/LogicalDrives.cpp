/*
 * Answers drive queries from one list that is built afresh for each call. CurrentDrives picks its
 * source: the list a test has set, or the optical devices probed at that moment. GetDriveTypeA and
 * QueryDosDeviceA go through FindDrive to get one entry by letter, while GetLogicalDrives folds
 * the whole list into a bit mask. The test list is the only state kept between calls.
 */
#include "platform/LogicalDrives.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {

namespace {

std::optional<std::vector<LogicalDrive>>& TestDrives() {
  static std::optional<std::vector<LogicalDrive>> drives;
  return drives;
}

bool OpticalDevicePresent(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "ORVANE_CDROM%d", number);
  // Set at all, the variable makes an emulated drive (an empty value: one without a disc).
  if (std::getenv(name)) return true;
  std::snprintf(name, sizeof name, "/dev/sr%d", number);
  struct stat info;
  return ::stat(name, &info) == 0;
}

std::vector<LogicalDrive> CurrentDrives() {
  // A test list that is set but empty still counts, so a test can have no drives at all.
  if (TestDrives()) return *TestDrives();
  return ListOpticalLogicalDrives();
}

// The drive named by "X:" or "X:\", if present.
std::optional<LogicalDrive> FindDrive(const char* name) {
  if (!name || !std::isalpha(static_cast<unsigned char>(name[0])) || name[1] != ':') {
    return std::nullopt;
  }
  // name[2] is read only after a letter and ':' were found, so a shorter string is never read past
  // its NUL.
  if (name[2] != '\0' && !(name[2] == '\\' && name[3] == '\0')) return std::nullopt;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  for (const LogicalDrive& drive : CurrentDrives()) {
    if (drive.letter == letter) return drive;
  }
  return std::nullopt;
}

}  // namespace

std::vector<LogicalDrive> ListOpticalLogicalDrives() {
  std::vector<LogicalDrive> drives;
  char letter = 'D';
  // Letters count the present devices, not the device numbers: with devices 0 and 2, D: gets
  // CdRom0 and E: gets CdRom2.
  for (int number = 0; number < kMaxProbedOpticalDevices && letter <= 'Z'; ++number) {
    if (!OpticalDevicePresent(number)) continue;
    char dosName[32];
    std::snprintf(dosName, sizeof dosName, "\\Device\\CdRom%d", number);
    drives.push_back(LogicalDrive{letter++, kDriveCdRom, dosName});
  }
  return drives;
}

uint32_t GetLogicalDrives() {
  uint32_t mask = 0;
  for (const LogicalDrive& drive : CurrentDrives()) {
    if (drive.letter >= 'A' && drive.letter <= 'Z') mask |= 1u << (drive.letter - 'A');
  }
  return mask;
}

unsigned GetDriveTypeA(const char* rootPath) {
  std::optional<LogicalDrive> drive = FindDrive(rootPath);
  return drive ? drive->driveType : kDriveNoRootDir;
}

uint32_t QueryDosDeviceA(const char* deviceName, char* target, uint32_t maxChars) {
  std::optional<LogicalDrive> drive = FindDrive(deviceName);
  if (!drive || !target) return 0;
  // The name, its NUL and the NUL that ends the list.
  size_t needed = drive->dosDeviceName.size() + 2;
  if (needed > maxChars) return 0;
  std::memcpy(target, drive->dosDeviceName.c_str(), drive->dosDeviceName.size() + 1);
  // "\Device\CdRom0" has 14 characters, so needed is 16: memcpy puts a NUL at index 14 and this
  // line the second at 15.
  target[needed - 1] = '\0';
  return static_cast<uint32_t>(needed);
}

void SetLogicalDrivesForTesting(std::vector<LogicalDrive> drives) { TestDrives() = std::move(drives); }

void ResetLogicalDrivesForTesting() { TestDrives().reset(); }

}  // namespace platform
