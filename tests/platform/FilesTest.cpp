/*
 * Runs the platform file functions on real files in a scratch folder and checks handles, byte
 * counts and error numbers. Opening gives a handle and puts the error in an out parameter; the
 * other calls return the error, with 0 for success. The numbers expected here are 2 for a missing
 * path, 80 for a name already taken and 112 for a full device. Out parameters are often preset to
 * values such as -1 or 99, so a call that leaves them unwritten is noticed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using testsupport::WriteWholeFile;

TEST(PlatformFiles, CreateNewFileNeverOpensWhatExists) {
  ScratchDir dir;
  const std::string path = (dir / "found.bin").string();
  int error = -1;
  platform::FileHandle file = platform::CreateNewFile(path, &error);
  ASSERT_NE(file, platform::kInvalidFileHandle);
  EXPECT_EQ(error, 0);
  uint32_t written = 0;
  EXPECT_EQ(platform::WriteFile(file, "abc", 3, &written), 0);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(platform::CloseFile(file), 0);

  // The existing file, a folder and a link (even one that points nowhere) all refuse.
  std::filesystem::create_directory(dir / "folder");
  // A create that followed this link would make the file "nowhere"; the check after the loop
  // proves that it didn't.
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  std::filesystem::create_symlink(dir / "found.bin", dir / "link");
  for (const char* name : {"found.bin", "folder", "dangling", "link"}) {
    error = -1;
    EXPECT_EQ(platform::CreateNewFile((dir / name).string(), &error), platform::kInvalidFileHandle)
        << name;
    EXPECT_EQ(error, 80) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
  // The refused attempts, by name and through the link, must not have truncated the file.
  EXPECT_EQ(ReadWholeFile(dir / "found.bin"), (std::vector<uint8_t>{'a', 'b', 'c'}));

  error = -1;
  // A missing parent folder is reported as 2, not as a name already taken.
  EXPECT_EQ(platform::CreateNewFile((dir / "missing" / "x").string(), &error),
            platform::kInvalidFileHandle);
  EXPECT_EQ(error, 2);
}

TEST(PlatformFiles, OpenReadAndTruncateExistingFiles) {
  ScratchDir dir;
  const std::string path = (dir / "state.bin").string();
  int error = -1;
  EXPECT_EQ(platform::OpenFileForReading(path, &error), platform::kInvalidFileHandle);
  EXPECT_EQ(error, 2);

  WriteWholeFile(dir / "state.bin", std::vector<uint8_t>{1, 2, 3, 4, 5});
  platform::FileHandle file = platform::OpenFileForReading(path, &error);
  ASSERT_NE(file, platform::kInvalidFileHandle);
  EXPECT_EQ(error, 0);
  uint8_t bytes[8] = {};
  uint32_t read = 99;
  // A read past the end gives what the file holds and no error.
  EXPECT_EQ(platform::ReadFile(file, bytes, sizeof(bytes), &read), 0);
  EXPECT_EQ(read, 5u);
  EXPECT_EQ(bytes[4], 5);
  // The first read consumed all 5 bytes. At the end of the file a read still succeeds and only the
  // count of 0 tells the caller to stop.
  EXPECT_EQ(platform::ReadFile(file, bytes, sizeof(bytes), &read), 0);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(platform::SyncFile(file), 0);
  EXPECT_EQ(platform::CloseFile(file), 0);

  // Nothing is written through this handle, so the empty file seen below comes from the open
  // itself.
  file = platform::CreateOrTruncateFile(path, &error);
  ASSERT_NE(file, platform::kInvalidFileHandle);
  EXPECT_EQ(platform::CloseFile(file), 0);
  EXPECT_TRUE(ReadWholeFile(dir / "state.bin").empty());
  EXPECT_NE(platform::ReadFile(platform::kInvalidFileHandle, bytes, 1, &read), 0);
  EXPECT_EQ(read, 0u);
  EXPECT_NE(platform::SyncFile(platform::kInvalidFileHandle), 0);
}

TEST(PlatformFiles, OpeningForReadingNeverAsksToWrite) {
  ScratchDir dir;
  WriteWholeFile(dir / "result.rrs", std::vector<uint8_t>{7, 8, 9});
  // With the write bits gone, an open that asked for write access would fail for an ordinary user.
  // Root passes such checks, hence the look at the access mode below.
  std::filesystem::permissions(dir / "result.rrs", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
  int error = -1;
  const platform::FileHandle file = platform::OpenFileForReading((dir / "result.rrs").string(), &error);
  ASSERT_NE(file, platform::kInvalidFileHandle);
  EXPECT_EQ(error, 0);
  // Read-only access, so a file on a read-only medium opens too, even for root.
  EXPECT_EQ(::fcntl(file, F_GETFL) & O_ACCMODE, O_RDONLY);
  uint8_t bytes[4] = {};
  uint32_t read = 0;
  EXPECT_EQ(platform::ReadFile(file, bytes, sizeof(bytes), &read), 0);
  EXPECT_EQ(read, 3u);
  uint32_t written = 99;
  // The handle itself refuses the write, and the count must be reset to 0 from 99.
  EXPECT_NE(platform::WriteFile(file, bytes, 1, &written), 0);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(platform::CloseFile(file), 0);
}

TEST(PlatformFiles, WriteToAFullDeviceReportsDiskFull) {
  // Linux fails each write to this device as if no space were left. It is opened directly, which
  // works because a FileHandle is a plain file descriptor here.
  const int file = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (file < 0) GTEST_SKIP() << "no /dev/full";
  char bytes[4096] = {};
  uint32_t written = 99;
  EXPECT_EQ(platform::WriteFile(file, bytes, sizeof(bytes), &written), 112);
  EXPECT_EQ(written, 0u);
  ::close(file);
}

TEST(PlatformFiles, WriteToAnInvalidHandleFails) {
  uint32_t written = 99;
  EXPECT_NE(platform::WriteFile(platform::kInvalidFileHandle, "x", 1, &written), 0);
  EXPECT_EQ(written, 0u);
  // Closing an invalid handle counts as success, unlike writing to one, so cleanup code needs no
  // check first.
  EXPECT_EQ(platform::CloseFile(platform::kInvalidFileHandle), 0);
}

TEST(PlatformFiles, FreeSpaceAndFolders) {
  ScratchDir dir;
  uint64_t free = 0;
  EXPECT_EQ(platform::GetFreeSpace(dir.path().string(), &free), 0);
  EXPECT_GT(free, 0u);
  // A leftover value that the failed query must replace with 0, so a caller ignoring the error
  // sees no space.
  free = 5;
  EXPECT_EQ(platform::GetFreeSpace((dir / "missing").string(), &free), 2);
  EXPECT_EQ(free, 0u);

  const std::string folder = (dir / "Docs").string();
  EXPECT_FALSE(platform::PathExists(folder));
  EXPECT_EQ(platform::CreateFolder(folder), 0);
  EXPECT_TRUE(platform::PathExists(folder));
  EXPECT_EQ(platform::CreateFolder(folder), 80);
  // Only the last folder of a path is created: "a" doesn't exist, so the call fails with 2.
  EXPECT_EQ(platform::CreateFolder((dir / "a" / "b").string()), 2);
}

}  // namespace
