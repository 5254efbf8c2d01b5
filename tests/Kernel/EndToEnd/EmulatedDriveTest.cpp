// End to end over the platform's emulated drive: a disc image made at test time is
// read back through the engine's device, volume and device manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Kernel/DeviceManager/DeviceManager.h"
#include "Kernel/Volume/CdVolume.h"
#include "Kernel/support/EmulatedDrive.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EmulatedDrive;
using testsupport::ReadWholeFile;
using testsupport::ScratchDir;

// ISO9660 starts a file's data on a multiple of this size, which is what ContainsAtSectorStart
// relies on.
constexpr size_t kSector = 2048;

// Writes a few files of different sizes and makes an ISO9660/Joliet image of them.
fs::path MakeIso(const ScratchDir& scratch, std::vector<std::vector<uint8_t>>* contents) {
  // Only this folder goes into the image, so disc.iso can be written beside it without becoming
  // part of itself.
  fs::path source = scratch / "source";
  fs::create_directories(source / "docs");
  // One byte, exactly one sector, and three sizes that end partway through a sector: 5000 is two
  // full sectors and 904 bytes.
  const size_t sizes[] = {1, 2048, 5000, 70000, 200001};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    // The seed differs for each file, so the files do not share one pattern argument.
    contents->push_back(testsupport::PatternBytes(sizes[i], static_cast<uint32_t>(i + 1)));
    // Odd indexes go into the subfolder: file1.bin and file3.bin lie in docs, the other three at
    // the top.
    fs::path name = (i % 2 ? source / "docs" : source) / ("file" + std::to_string(i) + ".bin");
    testsupport::WriteWholeFile(name, contents->back());
  }
  fs::path iso = scratch / "disc.iso";
  std::string command = "genisoimage -quiet -R -J -V ORVANE_TEST -o '" + iso.string() + "' '" +
                        source.string() + "' >/dev/null 2>&1";
  // An empty path stands for failure. Callers must check it before they read the image.
  if (testsupport::RunCommand(command) != 0) return {};
  return iso;
}

// Compares the file at offsets 0, 2048, 4096 and so on. The loop condition keeps the whole
// comparison inside the disc, so a file longer than the disc gives false without a read past the
// end.
bool ContainsAtSectorStart(const std::vector<uint8_t>& disc, const std::vector<uint8_t>& file) {
  for (size_t at = 0; at + file.size() <= disc.size(); at += kSector) {
    if (std::equal(file.begin(), file.end(), disc.begin() + static_cast<std::ptrdiff_t>(at))) return true;
  }
  return false;
}

TEST(EmulatedDrive, AnIsoReadsBackByteForByteThroughTheVolume) {
  // A machine without the tool skips the test here, before any file is made.
  if (!testsupport::HaveTools({"genisoimage"})) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage missing");
  ScratchDir scratch;
  std::vector<std::vector<uint8_t>> files;
  fs::path iso = MakeIso(scratch, &files);
  ASSERT_FALSE(iso.empty());
  std::vector<uint8_t> image = ReadWholeFile(iso);
  // With a remainder, the division below would drop the tail of the image and the sector counts
  // would not describe all of it.
  ASSERT_EQ(image.size() % kSector, 0u);
  const u64 sectors = image.size() / kSector;

  // The drive is declared before the volume, so the volume is destroyed first, while the emulated
  // drive still exists.
  EmulatedDrive drive(0, iso);
  KCdVolume volume;
  DeviceRecord record = testsupport::OpticalDriveRecord(sectors);
  // Success is 1 for Open and GetTrackInfo, but 0 for GetGeometry and the sector reads.
  ASSERT_EQ(volume.Open(&record, 0), 1);

  VolumeGeometry geometry{};
  ASSERT_EQ(volume.GetGeometry(&geometry), 0);
  EXPECT_EQ(u64{geometry.totalSectors}, sectors);
  EXPECT_EQ(u32{geometry.bytesPerSector}, 2048u);
  EXPECT_EQ(volume.GetTrackCount(), 1);
  // Starting at -1 makes a value that GetTrackInfo leaves unset fail the checks below.
  i64 start = -1, length = -1;
  int audio = -1;
  ASSERT_EQ(volume.GetTrackInfo(0, &start, &length, &audio), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, static_cast<i64>(sectors));
  EXPECT_EQ(audio, 0);

  // Reads of odd sizes and places, as the readers make them.
  std::vector<uint8_t> readBack(image.size());
  u64 next = 0;
  // The counts run 1, 14, 27, 40, 53, 66, 79, then 79 % 70 + 13 = 22, and so on. After the first
  // they stay between 13 and 82, so requests start and end at uneven places.
  for (u32 step = 1; next < sectors; step = step % 70 + 13) {
    // The last request is cut to what remains, so neither the disc nor the buffer is overrun.
    u32 count = static_cast<u32>(std::min<u64>(step, sectors - next));
    ASSERT_EQ(volume.ReadSectors(next, readBack.data() + next * kSector, count), 0);
    next += count;
  }
  EXPECT_TRUE(readBack == image);
  // Finding the source files shows that the image really holds them. The comparison above only
  // shows that the read agrees with the image.
  for (const auto& file : files) EXPECT_TRUE(ContainsAtSectorStart(readBack, file)) << file.size();
}

TEST(EmulatedDrive, UnreadableSectorsOfAMapfileReadAsZerosAndNothingElse) {
  if (!testsupport::HaveTools({"genisoimage"})) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage missing");
  ScratchDir scratch;
  std::vector<std::vector<uint8_t>> files;
  fs::path iso = MakeIso(scratch, &files);
  ASSERT_FALSE(iso.empty());
  std::vector<uint8_t> image = ReadWholeFile(iso);
  const u64 sectors = image.size() / kSector;
  // The read below covers sectors 32 to 63, and the comparison takes the same range from the
  // image.
  ASSERT_GE(sectors, 64u);

  // GNU ddrescue mapfile: sectors 40 and 41 are bad, everything else was read.
  testsupport::WriteWholeFile(fs::path(iso.string() + ".map"), testsupport::DdrescueMapText(image.size(), {{40, 2}}));

  // The mapfile, named like the image with .map added, is already in place when the drive is made.
  EmulatedDrive drive(0, iso);
  KCdVolume volume;
  DeviceRecord record = testsupport::OpticalDriveRecord(sectors);
  ASSERT_EQ(volume.Open(&record, 0), 1);

  // The buffer starts as 0x55, so zeros found in sectors 40 and 41 were put there by the read and
  // not left from before.
  std::vector<uint8_t> readBack(32 * kSector, 0x55);
  // The call must report success although two sectors in the middle of its range are bad.
  EXPECT_EQ(volume.ReadSectors(32, readBack.data(), 32), 0);
  for (u64 s = 32; s < 64; ++s) {
    SCOPED_TRACE(s);
    // The buffer begins at sector 32, the image at sector 0: sector 40 is at byte 16384 here and
    // at byte 81920 there.
    auto got = readBack.begin() + static_cast<std::ptrdiff_t>((s - 32) * kSector);
    if (s == 40 || s == 41) {
      EXPECT_TRUE(std::all_of(got, got + kSector, [](uint8_t b) { return b == 0; }));
    } else {
      EXPECT_TRUE(std::equal(got, got + kSector, image.begin() + static_cast<std::ptrdiff_t>(s * kSector)));
    }
  }
}

TEST(EmulatedDrive, TheDeviceManagerListsTheEmulatedDrive) {
  if (!testsupport::HaveTools({"genisoimage"})) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage missing");
  ScratchDir scratch;
  std::vector<std::vector<uint8_t>> files;
  fs::path iso = MakeIso(scratch, &files);
  ASSERT_FALSE(iso.empty());
  const u64 sectors = ReadWholeFile(iso).size() / kSector;

  EmulatedDrive drive(0, iso);
  // A second drive beside the first, expected below as E: with a sector count of 0.
  EmulatedDrive noDisc(1, "");
  KDeviceManager manager;
  std::string trace;
  {
    // Debug output is on for this block only. The capture has to start before RefreshDevices and
    // end after it, since the trace is taken from standard error.
    testsupport::DebugOutputOn listening;
    testing::internal::CaptureStderr();
    manager.RefreshDevices();
    trace = testing::internal::GetCapturedStderr();
  }

  // Other emulated or real drives may be present; drive 0 is ours.
  ASSERT_GE(manager.GetDeviceCount(), 1);
  DeviceRecord* record = manager.GetDeviceRecord(0);
  // The remaining checks compare with this test's image, so they mean nothing if the first record
  // belongs to another drive.
  ASSERT_EQ(record->regions[0].deviceNumber, 0);
  EXPECT_EQ(record->drive, "D:");
  EXPECT_EQ(record->sectorCount, sectors);
  std::vector<uint8_t> sector(kSector);
  // ISO9660 volume descriptors start at sector 16, with a type byte followed by the five letters
  // checked here.
  ASSERT_EQ(manager.GetVolume(0)->ReadSectors(16, sector.data(), 1), 0);
  EXPECT_EQ(std::string(sector.begin() + 1, sector.begin() + 6), "CD001");
  EXPECT_NE(trace.find("Drive:D: PartitionType:-1 Label: Capacity:"), std::string::npos) << trace;

  // Checked before record 1 is fetched, because the earlier check promises only one device.
  ASSERT_GE(manager.GetDeviceCount(), 2);
  DeviceRecord* empty = manager.GetDeviceRecord(1);
  EXPECT_EQ(empty->regions[0].deviceNumber, 1);
  EXPECT_EQ(empty->drive, "E:");
  EXPECT_EQ(empty->sectorCount, 0u);
}

}  // namespace

namespace {

// An image that cannot be opened (here a cue sheet whose file is gone) keeps its
// drive in the device list, with no disc in it, and standard error says why.
TEST(EmulatedDrive, ADriveWhoseImageCannotBeOpenedStaysInTheList) {
  // No tool check is needed: the cue sheet is plain text written by the test itself.
  ScratchDir scratch;
  testsupport::WriteWholeFile(scratch / "gone.cue",
                              std::string("FILE \"GONE.BIN\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"));
  EmulatedDrive drive(0, (scratch / "gone.cue").string());
  KDeviceManager manager;
  testing::internal::CaptureStderr();
  manager.RefreshDevices();
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_GE(manager.GetDeviceCount(), 1);
  DeviceRecord* record = manager.GetDeviceRecord(0);
  EXPECT_EQ(record->regions[0].deviceNumber, 0);
  EXPECT_EQ(record->drive, "D:");
  EXPECT_EQ(record->sectorCount, 0u);
  // The message must name the cue sheet, so that the user can tell which image failed.
  EXPECT_NE(said.find("gone.cue"), std::string::npos) << said;
}

// A mixed-mode disc (one data track, two audio tracks) as a cue sheet and .bin.
TEST(EmulatedDrive, AMixedModeDiscShowsItsTracksAndRawSectors) {
  if (!testsupport::HaveTools({"python3"})) ORVANE_SKIP_WITHOUT_TOOLS("python3 missing");
  ScratchDir scratch;
  // The same size and seed are used at the end of the test to make the expected user data again.
  testsupport::WriteWholeFile(scratch / "data.iso", testsupport::PatternBytes(20 * kSector, 3));
  testsupport::WriteWholeFile(scratch / "a.pcm", testsupport::PatternBytes(5000, 4));
  // The script writes the disc files into the scratch folder, and its standard output becomes
  // tracks.txt, the list the volume's answers are compared with.
  std::string command = "python3 '" + testsupport::FixturePath("make_cue_bin.py").string() + "' --out-dir '" +
                        scratch.path().string() + "' --name disc --iso '" + (scratch / "data.iso").string() +
                        "' --audio '" + (scratch / "a.pcm").string() + "' --audio @588 > '" +
                        (scratch / "tracks.txt").string() + "'";
  ASSERT_EQ(testsupport::RunCommand(command), 0);
  std::vector<uint8_t> bin = ReadWholeFile(scratch / "disc.bin");
  // A frame in the .bin is 2352 bytes for data and audio alike, so one division counts both.
  const u64 frames = bin.size() / 2352;

  // Each line: number, mode, INDEX 01 address, sectors.
  struct Track {
    int number;
    std::string mode;
    i64 start;
    i64 sectors;
  };
  std::vector<Track> tracks;
  {
    std::string text;
    for (uint8_t c : ReadWholeFile(scratch / "tracks.txt")) text += static_cast<char>(c);
    std::istringstream lines(text);
    // Reading stops at the first line that does not parse. The size check below then catches a
    // short list.
    Track t;
    while (lines >> t.number >> t.mode >> t.start >> t.sectors) tracks.push_back(t);
  }
  ASSERT_EQ(tracks.size(), 3u);

  EmulatedDrive drive(0, (scratch / "disc.cue").string());
  KCdVolume volume;
  DeviceRecord record = testsupport::OpticalDriveRecord(frames);
  ASSERT_EQ(volume.Open(&record, 0), 1);
  ASSERT_EQ(volume.GetTrackCount(), 3);
  i64 total = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    i64 start = -1, length = -1;
    int audio = -1;
    ASSERT_EQ(volume.GetTrackInfo(i, &start, &length, &audio), 1);
    EXPECT_EQ(start, tracks[static_cast<size_t>(i)].start);
    EXPECT_EQ(audio, i == 0 ? 0 : 1);
    EXPECT_GT(length, 0);
    EXPECT_LE(start + length, static_cast<i64>(frames));
    // Data sectors count with their 2048 user bytes and audio sectors with all 2352: 10 data and
    // 10 audio sectors would add 20480 + 23520 = 44000 bytes.
    total += length * (audio ? 2352 : 2048);
  }
  i64 totalBytes = -1;
  EXPECT_EQ(volume.GetTotalBytes(&totalBytes), 1);
  EXPECT_EQ(totalBytes, total);

  // Raw reads return the .bin's frames: the whole audio part, in pieces.
  const u64 audioStart = static_cast<u64>(tracks[1].start);
  // Everything from the second track's INDEX 01 to the end of the .bin, so one read runs across
  // the border between the two audio tracks.
  const u32 audioFrames = static_cast<u32>(frames - audioStart);
  std::vector<uint8_t> raw(size_t{audioFrames} * 2352);
  ASSERT_EQ(volume.ReadRawSectors(audioStart, raw.data(), audioFrames), 0);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), bin.begin() + static_cast<std::ptrdiff_t>(audioStart * 2352)));
  // User data of the data track is the ISO.
  std::vector<uint8_t> user(20 * kSector);
  // The same disc read through ReadSectors gives 2048 bytes a sector, without the rest of the
  // 2352-byte frame.
  ASSERT_EQ(volume.ReadSectors(0, user.data(), 20), 0);
  EXPECT_EQ(user, testsupport::PatternBytes(20 * kSector, 3));
}

}  // namespace
