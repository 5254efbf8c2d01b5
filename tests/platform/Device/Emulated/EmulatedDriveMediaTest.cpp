// The emulated drive over images made by real tools (genisoimage, GNU ddrescue) and
// over images larger than 4 GiB (sparse files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Device/Emulated/EmulatedDrive.h"
#include "platform/Device/MmcTestCommands.h"
#include "support/TestSupport.h"

namespace {

using namespace devicetest;
using platform::IDeviceHandle;
namespace fs = std::filesystem;

// The helper returns a value, so it cannot use a fatal ASSERT. A failed open is recorded and the
// pointer still returned, which is why callers assert it before use.
std::unique_ptr<IDeviceHandle> OpenImage(const fs::path& path) {
  std::unique_ptr<IDeviceHandle> drive;
  EXPECT_EQ(platform::emulated::OpenEmulatedDrive(0, path.string(), &drive), 0);
  return drive;
}

// Reads every sector in pieces of 32, as the engine's volume does.
std::vector<uint8_t> ReadWholeDisc(IDeviceHandle& drive) {
  CommandAnswer capacity = ReadCapacity(drive);
  EXPECT_EQ(capacity.status, 0);
  // READ CAPACITY answers with the last sector's address, not a count, hence the added 1.
  uint32_t sectors = Be32(capacity.data, 0) + 1;
  std::vector<uint8_t> all;
  for (uint32_t lba = 0; lba < sectors; lba += 32) {
    // The last piece is cut to what is left: 70 sectors are read as 32, 32 and 6, so no command
    // runs past the end.
    uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(32, sectors - lba));
    CommandAnswer a = Read10(drive, lba, count);
    EXPECT_EQ(a.status, 0) << "at " << lba;
    all.insert(all.end(), a.data.begin(), a.data.end());
  }
  return all;
}

void WriteAt(const fs::path& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  // Opening for both reading and writing keeps the existing contents, where writing alone would
  // truncate the file. This mode does not create a file, so it must exist beforehand.
  std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(EmulatedDriveMedia, GenisoimageIsoReadsBackByteForByte) {
  if (!testsupport::HaveTools({"genisoimage", "python3"})) ORVANE_SKIP_WITHOUT_TOOLS("needs genisoimage and python3");
  testsupport::ScratchDir scratch;
  fs::create_directories(scratch / "tree" / "sub");
  // 150000 bytes take 74 sectors, the last only partly filled, so the file spans more than one
  // 32-sector read.
  testsupport::WriteWholeFile(scratch / "tree" / "big.bin", testsupport::PatternBytes(150000, 1));
  testsupport::WriteWholeFile(scratch / "tree" / "sub" / "note.txt", std::string("a few words\n"));
  ASSERT_EQ(testsupport::RunCommand("genisoimage -quiet -R -J -V ORVANE -o '" + (scratch / "disc.iso").string() +
                                    "' '" + (scratch / "tree").string() + "'"),
            0);
  std::vector<uint8_t> iso = testsupport::ReadWholeFile(scratch / "disc.iso");
  // ReadWholeDisc returns whole sectors, so the comparison needs an image without a partial one.
  ASSERT_EQ(iso.size() % 2048, 0u);

  auto plain = OpenImage(scratch / "disc.iso");
  ASSERT_TRUE(plain);
  EXPECT_EQ(ReadWholeDisc(*plain), iso);

  // The same ISO as the data track of a cue sheet.
  ASSERT_EQ(testsupport::RunCommand("python3 '" + testsupport::FixturePath("make_cue_bin.py").string() +
                                    "' --out-dir '" + scratch.path().string() + "' --name raw --iso '" +
                                    (scratch / "disc.iso").string() + "' >/dev/null"),
            0);
  auto cue = OpenImage(scratch / "raw.cue");
  ASSERT_TRUE(cue);
  // The .bin stores 2352-byte frames, yet READ(10) must give just the 2048 user bytes of each, the
  // same bytes as the plain ISO.
  EXPECT_EQ(ReadWholeDisc(*cue), iso);
  std::vector<uint8_t> bin = testsupport::ReadWholeFile(scratch / "raw.bin");
  EXPECT_EQ(ReadCd(*cue, 16, 2).data, std::vector<uint8_t>(bin.begin() + 16 * 2352, bin.begin() + 18 * 2352));
  // The plain ISO holds no sync, header or parity bytes, so the drive has to build them, and they
  // must equal those the script stored.
  EXPECT_EQ(ReadCd(*plain, 16, 2).data, ReadCd(*cue, 16, 2).data);
}

TEST(EmulatedDriveMedia, DdrescuePartialRescue) {
  if (!testsupport::HaveTools({"ddrescue"})) ORVANE_SKIP_WITHOUT_TOOLS("needs GNU ddrescue");
  testsupport::ScratchDir scratch;
  std::vector<uint8_t> source = testsupport::PatternBytes(16 * 2048, 2);
  testsupport::WriteWholeFile(scratch / "source.iso", source);
  // Rescue sectors 4-11 only; the mapfile marks the rest non-tried.
  ASSERT_EQ(testsupport::RunCommand("ddrescue -q -i 8192 -s 16384 '" + (scratch / "source.iso").string() + "' '" +
                                    (scratch / "rescued.iso").string() + "' '" +
                                    (scratch / "rescued.iso.map").string() + "'"),
            0);
  // No map is passed in: the drive finds it by the image's name with ".map" added.
  auto drive = OpenImage(scratch / "rescued.iso");
  ASSERT_TRUE(drive);
  // The rescue ends at byte 8192 + 16384 = 24576, so the output has 12 sectors and the last
  // address is 11, although the source has 16.
  EXPECT_EQ(Be32(ReadCapacity(*drive).data, 0), 11u);
  EXPECT_EQ(Read10(*drive, 4, 8).data, std::vector<uint8_t>(source.begin() + 4 * 2048, source.begin() + 12 * 2048));
  // The file does have bytes at these sectors, and only the mapfile tells that they were never
  // rescued.
  for (uint32_t lba : {0u, 3u}) {
    CommandAnswer a = Read10(*drive, lba, 1);
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(a.Sense(), kUnrecoveredRead) << lba;
  }
  // Data stops at the first unreadable sector. Sector 3 comes first here, so the good sector 4 is
  // not returned either.
  CommandAnswer across = Read10(*drive, 3, 2);
  EXPECT_EQ(across.Sense(), kUnrecoveredRead);
  EXPECT_TRUE(across.data.empty());
}

TEST(EmulatedDriveMedia, PlainImageBeyondFourGiB) {
  testsupport::ScratchDir scratch;
  const uint64_t lastSectors = 3;
  // This is sector 2621440. A byte offset cut to 32 bits would land at 1 GiB instead, where the
  // file holds zeros and not the pattern.
  const uint64_t firstHigh = (uint64_t{5} << 30) / 2048;  // at 5 GiB
  fs::path image = scratch / "big.iso";
  testsupport::WriteWholeFile(image, std::string());
  // Growing the empty file leaves a hole that reads as zeros, so the pattern written next is the
  // only other content.
  fs::resize_file(image, (firstHigh + lastSectors) * 2048);
  std::vector<uint8_t> pattern = testsupport::PatternBytes(lastSectors * 2048, 3);
  WriteAt(image, firstHigh * 2048, pattern);
  // The last sector is unreadable according to a mapfile with 64-bit positions.
  testsupport::WriteWholeFile(scratch / "big.iso.map",
                              "0x0 +\n0x0 0x" + [&] {
                                char hex[32];
                                // The map lists one finished block from 0 with size 2621442 * 2048
                                // = 0x140001000. The last sector is left out of it, and bytes
                                // outside the map count as unreadable.
                                std::snprintf(hex, sizeof(hex), "%llx",
                                              static_cast<unsigned long long>((firstHigh + 2) * 2048));
                                return std::string(hex);
                              }() + " +\n");

  auto drive = OpenImage(image);
  ASSERT_TRUE(drive);
  EXPECT_EQ(Be32(ReadCapacity(*drive).data, 0), firstHigh + lastSectors - 1);
  uint64_t length = 0;
  EXPECT_EQ(drive->GetLengthInfo(&length), 0);
  EXPECT_EQ(length, (firstHigh + lastSectors) * 2048);
  CommandAnswer a = Read10(*drive, static_cast<uint32_t>(firstHigh), 3);
  EXPECT_EQ(a.Sense(), kUnrecoveredRead);
  // The two sectors before the unreadable one are still delivered along with the error.
  EXPECT_EQ(a.data, std::vector<uint8_t>(pattern.begin(), pattern.begin() + 2 * 2048));
  CommandAnswer toc = ReadToc(*drive);
  // Offset 16 is the lead-out address: 4 header bytes, 8 for the only track, then 4 into the
  // lead-out descriptor.
  EXPECT_EQ(Be32(toc.data, 16), firstHigh + lastSectors);
}

TEST(EmulatedDriveMedia, BinBeyondFourGiB) {
  testsupport::ScratchDir scratch;
  // The division rounds down to 2282614, and adding 2 puts the whole last frame, number 2282615,
  // past 5 GiB.
  const uint64_t frames = (uint64_t{5} << 30) / 2352 + 2;
  fs::path bin = scratch / "big.bin";
  testsupport::WriteWholeFile(bin, std::string());
  fs::resize_file(bin, frames * 2352);
  std::vector<uint8_t> pattern = testsupport::PatternBytes(2352, 4);
  WriteAt(bin, (frames - 1) * 2352, pattern);
  testsupport::WriteWholeFile(scratch / "big.cue", "FILE big.bin BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n");
  auto drive = OpenImage(scratch / "big.cue");
  ASSERT_TRUE(drive);
  EXPECT_EQ(Be32(ReadCapacity(*drive).data, 0), frames - 1);
  EXPECT_EQ(ReadCd(*drive, static_cast<uint32_t>(frames - 1), 1).data, pattern);
  // Two frames from the last one would pass the lead-out, so the command is refused.
  EXPECT_EQ(ReadCd(*drive, static_cast<uint32_t>(frames - 1), 2).Sense(), kLbaOutOfRange);
}

}  // namespace
