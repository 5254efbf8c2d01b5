// Opening "\\.\CDROMn": the device number, the emulated drive chosen by ORVANE_CDROMn,
// and the opener tests put in its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/Device/DeviceHandle.h"
#include "platform/Device/MmcTestCommands.h"
#include "platform/Device/SgIoDevice.h"
#include "platform/Win32Error.h"
#include "support/TestSupport.h"

namespace {

using namespace devicetest;
using platform::IDeviceHandle;

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    // The old value is copied before the variable changes, because the pointer from getenv may no
    // longer be valid after setenv or unsetenv.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ~ScopedEnv() {
    // An empty old_ means the variable did not exist, which differs from one set to an empty
    // string, so the two are restored differently.
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

TEST(DeviceNumberFromPath, OnlyCdromDevicePaths) {
  // The prefix matches in either case, but the number must be plain digits without sign, space or
  // leading zero. 1234567890 would fit in an int and is refused all the same, so overlong numbers
  // do not depend on overflow. -1 stands for no CD-ROM path.
  struct {
    const char* path;
    int number;
  } cases[] = {
      {"\\\\.\\CDROM0", 0},       {"\\\\.\\CDROM9", 9},    {"\\\\.\\CDROM10", 10},
      {"\\\\.\\CDROM123", 123},   {"\\\\.\\cdrom3", 3},    {"\\\\.\\CdRoM4", 4},
      {"\\\\.\\CDROM", -1},       {"\\\\.\\CDROM-1", -1},  {"\\\\.\\CDROM+1", -1},
      {"\\\\.\\CDROM1a", -1},     {"\\\\.\\CDROM 1", -1},  {"\\\\.\\CDROM01", -1},
      {"\\\\.\\CDROM1234567890", -1}, {"CDROM1", -1},      {"\\\\?\\CDROM1", -1},
      {"\\\\.\\PhysicalDrive0", -1},  {"\\\\.\\E:", -1},   {"", -1},
      {"/dev/sr0", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DeviceNumberFromPath(c.path), c.number) << c.path;
}

TEST(OpenDevice, EnvironmentChoosesTheEmulatedDrive) {
  testsupport::ScratchDir scratch;
  // Six blocks of 2048 bytes, patterned so that a read from the wrong place shows up in the
  // comparison.
  std::vector<uint8_t> image = testsupport::PatternBytes(6 * 2048, 5);
  testsupport::WriteWholeFile(scratch / "disc.iso", image);
  for (int number : {0, 7, 12}) {
    SCOPED_TRACE(number);
    // Declared inside the loop, so each round restores its variable before the next number is
    // tried.
    ScopedEnv env("ORVANE_CDROM" + std::to_string(number), (scratch / "disc.iso").string());
    std::unique_ptr<IDeviceHandle> drive;
    ASSERT_EQ(platform::OpenDevice("\\\\.\\CDROM" + std::to_string(number), &drive), 0);
    ASSERT_TRUE(drive);
    // READ CAPACITY reports the address of the last block, not the number of blocks, so six blocks
    // give 5.
    EXPECT_EQ(Be32(ReadCapacity(*drive).data, 0), 5u);
    // One block from block 2 covers bytes 2 * 2048 = 4096 up to 6144 of the image.
    EXPECT_EQ(Read10(*drive, 2, 1).data, std::vector<uint8_t>(image.begin() + 4096, image.begin() + 6144));
    platform::ScsiAddress address;
    EXPECT_EQ(drive->GetScsiAddress(&address), 0);
    // The emulated drive answers with its device number as the port, which keeps several drives
    // apart.
    EXPECT_EQ(address.portNumber, number);
  }
}

TEST(OpenDevice, EmptyOrNoneMeansNoDisc) {
  for (const char* value : {"", "none"}) {
    // The string wrapper makes the empty case a variable that is set but empty. Passing nullopt
    // would remove it, and OpenDevice would then turn to the real drive.
    ScopedEnv env("ORVANE_CDROM5", std::string(value));
    std::unique_ptr<IDeviceHandle> drive;
    ASSERT_EQ(platform::OpenDevice("\\\\.\\CDROM5", &drive), 0) << value;
    // Opening succeeds even without a disc; the missing medium shows only in the sense data of a
    // command.
    EXPECT_EQ(ReadCapacity(*drive).Sense(), kNoMedium);
  }
}

// A drive whose image is gone stays a drive, without a medium.
TEST(OpenDevice, AGoneImageGivesADriveWithoutMedium) {
  testsupport::ScratchDir scratch;
  ScopedEnv env("ORVANE_CDROM6", (scratch / "gone.iso").string());
  std::unique_ptr<IDeviceHandle> drive;
  // Capturing starts before the open because the message naming the lost image is expected during
  // that call.
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::OpenDevice("\\\\.\\CDROM6", &drive), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_NE(drive, nullptr);
  // Starts at a value that cannot be the answer, so the 0 checked below must come from the call.
  uint64_t length = 99;
  EXPECT_EQ(drive->GetLengthInfo(&length), 0);
  EXPECT_EQ(length, 0u);
  EXPECT_NE(said.find("gone.iso"), std::string::npos) << said;
}

TEST(OpenDevice, MissingThingsAreFileNotFound) {
  std::unique_ptr<IDeviceHandle> drive;
  EXPECT_EQ(platform::OpenDevice("\\\\.\\HARDDISK0", &drive), platform::kErrorFileNotFound);

  // Without the variable the real drive is opened; this machine has no /dev/sr97.
  ASSERT_FALSE(std::filesystem::exists(platform::SgIoDevicePath(97)));
  // Removes any setting the test run inherited, which could otherwise supply an emulated drive
  // under this number.
  ScopedEnv unset("ORVANE_CDROM97", std::nullopt);
  EXPECT_EQ(platform::OpenDevice("\\\\.\\CDROM97", &drive), platform::kErrorFileNotFound);
  // A null result pointer is reported as a bad parameter, not as a missing file, even for a
  // well-formed path.
  EXPECT_EQ(platform::OpenDevice("\\\\.\\CDROM0", nullptr), platform::kErrorInvalidParameter);
}

TEST(OpenDevice, TestOpenerReplacesBoth) {
  testsupport::ScratchDir scratch;
  testsupport::WriteWholeFile(scratch / "disc.iso", testsupport::PatternBytes(2048, 1));
  ScopedEnv env("ORVANE_CDROM2", (scratch / "disc.iso").string());
  std::vector<int> asked;
  // The opener captures asked by reference, so it must be replaced before this test ends and the
  // vector goes away.
  platform::SetDeviceOpenerForTesting([&](int number, std::unique_ptr<IDeviceHandle>*) {
    asked.push_back(number);
    return number == 2 ? 21 : platform::kErrorFileNotFound;
  });
  std::unique_ptr<IDeviceHandle> drive;
  // The variable names a usable image, yet the opener's own code 21 comes back unchanged: the
  // opener takes precedence over the environment.
  EXPECT_EQ(platform::OpenDevice("\\\\.\\CDROM2", &drive), 21);
  EXPECT_EQ(platform::OpenDevice("\\\\.\\CDROM3", &drive), platform::kErrorFileNotFound);
  EXPECT_EQ(platform::OpenDevice("\\\\.\\CDROMX", &drive), platform::kErrorFileNotFound);
  // CDROMX is missing from the list because a path without a valid number is refused before the
  // opener is asked.
  EXPECT_EQ(asked, (std::vector<int>{2, 3}));

  // An opener that claims success without a handle is not believed.
  platform::SetDeviceOpenerForTesting([](int, std::unique_ptr<IDeviceHandle>*) { return 0; });
  // Success with an empty handle becomes an error, so a caller that sees 0 can rely on having a
  // drive.
  EXPECT_EQ(platform::OpenDevice("\\\\.\\CDROM2", &drive), platform::kErrorFunctionFailed);

  // The opener outlives the call that set it, so an empty function takes it out again. The same
  // path then reaches the image named by the variable.
  platform::SetDeviceOpenerForTesting({});
  EXPECT_EQ(platform::OpenDevice("\\\\.\\CDROM2", &drive), 0);
  EXPECT_TRUE(drive);
}

}  // namespace
