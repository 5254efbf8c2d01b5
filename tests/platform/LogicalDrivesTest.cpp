/*
 * Checks the drive-letter functions with two sources of drives: ORVANE_CDROMn variables, and a
 * table given to SetLogicalDrivesForTesting. Both outlive a single test within the process, so the
 * fixture clears them after each one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/LogicalDrives.h"

namespace {

using namespace platform;

// Real devices would take letters too and upset the exact masks expected below, so tests ask this
// first.
bool AnyOpticalDeviceNode() {
  for (int n = 0; n < kMaxProbedOpticalDevices; ++n) {
    struct stat info;
    if (::stat(("/dev/sr" + std::to_string(n)).c_str(), &info) == 0) return true;
  }
  return false;
}

class LogicalDrivesTest : public ::testing::Test {
 protected:
  // The variables go before the reset, so no list made from then on can still see them.
  void TearDown() override {
    for (int n = 0; n < kMaxProbedOpticalDevices; ++n) unsetenv(("ORVANE_CDROM" + std::to_string(n)).c_str());
    ResetLogicalDrivesForTesting();
  }
};

TEST_F(LogicalDrivesTest, EmulatedDrivesGetLettersFromD) {
  if (AnyOpticalDeviceNode()) GTEST_SKIP() << "this machine has /dev/sr devices";
  setenv("ORVANE_CDROM0", "/some/disc.iso", 1);
  setenv("ORVANE_CDROM3", "/other/disc.iso", 1);

  // Bit 0 stands for A, so D and E are bits 3 and 4. Letters are handed out without gaps although
  // the variables are numbered 0 and 3; the device name keeps the number.
  EXPECT_EQ(GetLogicalDrives(), (1u << 3) | (1u << 4));
  EXPECT_EQ(GetDriveTypeA("D:\\"), kDriveCdRom);
  EXPECT_EQ(GetDriveTypeA("e:\\"), kDriveCdRom);
  EXPECT_EQ(GetDriveTypeA("F:\\"), kDriveNoRootDir);

  char name[260];
  // Filled with x so that the second NUL checked below must have been written by the call.
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(QueryDosDeviceA("E:", name, sizeof name), std::strlen("\\Device\\CdRom3") + 2);
  EXPECT_STREQ(name, "\\Device\\CdRom3");
  EXPECT_EQ(name[std::strlen(name) + 1], '\0');
  EXPECT_EQ(QueryDosDeviceA("D:", name, sizeof name), std::strlen("\\Device\\CdRom0") + 2);
  EXPECT_STREQ(name, "\\Device\\CdRom0");
}

TEST_F(LogicalDrivesTest, QueriesOnAbsentOrMalformedNamesFail) {
  SetLogicalDrivesForTesting({{'C', kDriveFixed, "\\Device\\HarddiskVolume1"}, {'Z', kDriveCdRom, "\\Device\\CdRom12"}});
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 25));
  EXPECT_EQ(GetDriveTypeA("C:\\"), kDriveFixed);
  char name[260] = {};
  EXPECT_EQ(QueryDosDeviceA("Q:", name, sizeof name), 0u);
  EXPECT_EQ(QueryDosDeviceA("Z", name, sizeof name), 0u);
  EXPECT_EQ(QueryDosDeviceA("Z:x", name, sizeof name), 0u);
  EXPECT_EQ(QueryDosDeviceA(nullptr, name, sizeof name), 0u);
  EXPECT_EQ(GetDriveTypeA(nullptr), kDriveNoRootDir);
  // Too small for the name and the two NULs.
  EXPECT_EQ(QueryDosDeviceA("Z:", name, std::strlen("\\Device\\CdRom12") + 1), 0u);
  EXPECT_EQ(QueryDosDeviceA("Z:", name, std::strlen("\\Device\\CdRom12") + 2), std::strlen("\\Device\\CdRom12") + 2);
  EXPECT_STREQ(name, "\\Device\\CdRom12");

  ResetLogicalDrivesForTesting();
  if (!AnyOpticalDeviceNode()) {
    EXPECT_EQ(GetLogicalDrives(), 0u);
  }
}

}  // namespace
