// The emulated drive over a cue sheet and its .bin of raw sectors, made by the
// fixture script: a data track, then two audio tracks with two-second pregaps.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/Device/Emulated/DiscImage.h"
#include "platform/Device/Emulated/EmulatedDrive.h"
#include "platform/Device/Emulated/FailingImageReads.h"
#include "platform/Device/Emulated/RawSector.h"
#include "platform/Device/Emulated/RawSectorCheck.h"
#include "platform/Device/MmcTestCommands.h"
#include "platform/Win32Error.h"
#include "support/TestSupport.h"

namespace {

using namespace devicetest;
using platform::IDeviceHandle;
namespace fs = std::filesystem;

// Layout the script writes for a 20-sector ISO, 5000 bytes of PCM and 588 samples:
//   track 1 MODE1 at 0 (20 sectors); track 2 pregap 20-169, start 170, 3 frames;
//   track 3 pregap 173-322, start 323, 1 frame; lead-out 324.
constexpr uint32_t kDataSectors = 20;
constexpr uint32_t kTrack2 = 170;
constexpr uint32_t kTrack3 = 323;
constexpr uint32_t kLeadOut = 324;

class CueImageDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTools({"python3"})) ORVANE_SKIP_WITHOUT_TOOLS("python3 is needed for the fixture");
    iso_ = testsupport::PatternBytes(kDataSectors * 2048, 11);
    pcm_ = testsupport::PatternBytes(5000, 12);
    testsupport::WriteWholeFile(scratch_ / "data.iso", iso_);
    testsupport::WriteWholeFile(scratch_ / "a.pcm", pcm_);
    std::string command = "python3 '" + testsupport::FixturePath("make_cue_bin.py").string() +
                          "' --out-dir '" + scratch_.path().string() + "' --name disc --iso '" +
                          (scratch_ / "data.iso").string() + "' --audio '" + (scratch_ / "a.pcm").string() +
                          "' --audio @588 >/dev/null";
    ASSERT_EQ(testsupport::RunCommand(command), 0);
    bin_ = testsupport::ReadWholeFile(scratch_ / "disc.bin");
    ASSERT_EQ(bin_.size(), size_t{kLeadOut} * 2352);
  }

  std::unique_ptr<IDeviceHandle> Open() {
    std::unique_ptr<IDeviceHandle> drive;
    EXPECT_EQ(platform::emulated::OpenEmulatedDrive(1, (scratch_ / "disc.cue").string(), &drive), 0);
    return drive;
  }

  std::vector<uint8_t> BinFrames(uint32_t first, uint32_t count) const {
    return std::vector<uint8_t>(bin_.begin() + first * 2352, bin_.begin() + (first + count) * 2352);
  }

  testsupport::ScratchDir scratch_;
  std::vector<uint8_t> iso_;
  std::vector<uint8_t> pcm_;
  std::vector<uint8_t> bin_;
};

TEST_F(CueImageDrive, TableOfContents) {
  auto drive = Open();
  ASSERT_TRUE(drive);
  CommandAnswer a = ReadToc(*drive);
  ASSERT_EQ(a.status, 0);
  const std::vector<uint8_t> expected = {
      0x00, 0x22, 1, 3,                               // 4 descriptors
      0, 0x14, 1, 0, 0, 0, 0, 0,                      // data track at 0
      0, 0x10, 2, 0, 0, 0, 0, kTrack2,                // audio at 170
      0, 0x10, 3, 0, 0, 0, kTrack3 >> 8, kTrack3 & 0xFF,  // audio at 323
      0, 0x10, 0xAA, 0, 0, 0, kLeadOut >> 8, kLeadOut & 0xFF};
  EXPECT_EQ(a.data, expected);

  CommandAnswer fromTrack3 = ReadToc(*drive, 804, false, 3);
  EXPECT_EQ(fromTrack3.data.size(), 4u + 16u);
  EXPECT_EQ(fromTrack3.data[1], 18);
  EXPECT_EQ(ReadToc(*drive, 804, false, 4).Sense(), kInvalidField);
}

TEST_F(CueImageDrive, TrackInformationAndCapacity) {
  auto drive = Open();
  ASSERT_TRUE(drive);
  struct {
    uint32_t track, start, size;
    uint8_t control;
  } expected[] = {{1, 0, kTrack2, 4}, {2, kTrack2, kTrack3 - kTrack2, 0}, {3, kTrack3, 1, 0}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.track);
    CommandAnswer a = ReadTrackInformation(*drive, e.track);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.data[2], e.track);
    EXPECT_EQ(a.data[5], e.control);
    EXPECT_EQ(Be32(a.data, 8), e.start);
    EXPECT_EQ(Be32(a.data, 24), e.size);
  }
  EXPECT_EQ(ReadTrackInformation(*drive, 4).Sense(), kInvalidField);
  EXPECT_EQ(Be32(ReadCapacity(*drive).data, 0), kLeadOut - 1);
  uint64_t length = 0;
  EXPECT_EQ(drive->GetLengthInfo(&length), 0);
  EXPECT_EQ(length, uint64_t{kLeadOut} * 2048);
}

TEST_F(CueImageDrive, Read10GivesTheDataTrackAndRefusesAudio) {
  auto drive = Open();
  ASSERT_TRUE(drive);
  CommandAnswer a = Read10(*drive, 0, kDataSectors);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.data, iso_);

  // The last data sector, then the first sector of the audio pregap.
  CommandAnswer across = Read10(*drive, kDataSectors - 1, 2);
  EXPECT_EQ(across.status, 2);
  EXPECT_EQ(across.Sense(), kIllegalModeForTrack);
  EXPECT_EQ(across.data, std::vector<uint8_t>(iso_.end() - 2048, iso_.end()));

  for (uint32_t lba : {kTrack2, kTrack2 + 2, kTrack3}) {
    CommandAnswer audio = Read10(*drive, lba, 1);
    EXPECT_EQ(audio.Sense(), kIllegalModeForTrack) << lba;
    EXPECT_TRUE(audio.data.empty());
  }
  EXPECT_EQ(Read10(*drive, kLeadOut, 1).Sense(), kLbaOutOfRange);
}

TEST_F(CueImageDrive, ReadCdGivesRawSectorsAsStored) {
  auto drive = Open();
  ASSERT_TRUE(drive);
  CommandAnswer audio = ReadCd(*drive, kTrack2, 3);
  ASSERT_EQ(audio.status, 0);
  std::vector<uint8_t> padded = pcm_;
  padded.resize(3 * 2352);
  EXPECT_EQ(audio.data, padded);
  EXPECT_EQ(ReadCd(*drive, kDataSectors, 150).data, std::vector<uint8_t>(150 * 2352, 0));  // pregap

  CommandAnswer data = ReadCd(*drive, 0, kDataSectors);
  ASSERT_EQ(data.status, 0);
  EXPECT_EQ(data.data, BinFrames(0, kDataSectors));
}

// The script and the drive make MODE1 sectors independently; both must agree with
// each other and with the EDC and parity checks.
TEST_F(CueImageDrive, ScriptMadeSectorsMatchTheDrivesOwn) {
  for (uint32_t lba = 0; lba < kDataSectors; ++lba) {
    SCOPED_TRACE(lba);
    const uint8_t* stored = bin_.data() + lba * 2352;
    uint8_t made[2352];
    platform::emulated::BuildMode1Sector(lba, iso_.data() + lba * 2048, made);
    EXPECT_EQ(std::memcmp(stored, made, 2352), 0);
    EXPECT_EQ(StoredEdc(stored), BitwiseEdc(stored, 2064));
    EXPECT_EQ(CountBadParityVectors(stored), 0);
  }
}

TEST_F(CueImageDrive, ReadCdSectorTypesAndForms) {
  auto drive = Open();
  ASSERT_TRUE(drive);
  EXPECT_EQ(ReadCd(*drive, kTrack2, 1, 0xF8, 1).status, 0);               // CD-DA on audio
  EXPECT_EQ(ReadCd(*drive, 0, 1, 0xF8, 1).Sense(), kIllegalModeForTrack);  // CD-DA on data
  EXPECT_EQ(ReadCd(*drive, kTrack2, 1, 0xF8, 2).Sense(), kIllegalModeForTrack);
  EXPECT_EQ(ReadCd(*drive, 0, 1, 0xF8, 2).status, 0);
  EXPECT_EQ(ReadCd(*drive, kTrack2, 1, 0x10).data, BinFrames(kTrack2, 1));  // audio is 2352 always
  EXPECT_EQ(ReadCd(*drive, 2, 1, 0x10).data, std::vector<uint8_t>(iso_.begin() + 4096, iso_.begin() + 6144));
}

TEST_F(CueImageDrive, MapfileBesideTheBinMakesFramesUnreadable) {
  // Frame 171 (inside track 2) was not read; everything else was.
  std::string map =
      "# Mapfile. Created by hand\n"
      "0x00000000     +               1\n"
      "0x00000000  " + std::to_string(171 * 2352) + "  +\n" +
      std::to_string(171 * 2352) + "  0x930  -\n" +
      std::to_string(172 * 2352) + "  " + std::to_string(152 * 2352) + "  +\n";
  testsupport::WriteWholeFile(scratch_ / "disc.bin.map", map);
  auto drive = Open();
  ASSERT_TRUE(drive);
  CommandAnswer a = ReadCd(*drive, kTrack2, 3);
  EXPECT_EQ(a.status, 2);
  EXPECT_EQ(a.Sense(), kUnrecoveredRead);
  EXPECT_EQ(a.data, BinFrames(kTrack2, 1));
  EXPECT_EQ(ReadCd(*drive, kTrack2 + 2, 1).status, 0);
  EXPECT_EQ(Read10(*drive, 0, kDataSectors).data, iso_);
}

// A .bin kept on a failing disk: a command whose read of the file fails gives no data
// and a medium error, after one failed read of the file (the drive does not look for
// the bad frame sector by sector: the engine trims a failed read itself), also when
// the failure lies in the second track the command reaches. Reads clear of the bad
// frames give the file's bytes.
TEST_F(CueImageDrive, AReadErrorOfTheBinFailsTheCommandWholeAfterOneFileRead) {
  auto drive = Open();
  ASSERT_TRUE(drive);
  const struct Case {
    const char* what;
    uint32_t badFrame;
    bool raw;
    uint32_t lba;
    uint16_t count;
  } cases[] = {
      {"user data, bad frame inside", 8, false, 4, 8},
      {"user data, bad first frame", 4, false, 4, 8},
      {"raw frames, bad last frame", 11, true, 4, 8},
      {"raw frames across data track and pregap, bad in the pregap", 22, true, 16, 8},
      {"user data clear of the bad frame", 12, false, 4, 8},
      {"raw frames clear of the bad frame", 24, true, 16, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::FailingImageReads failing(scratch_ / "disc.bin", {{c.badFrame, 1}}, 2352);
    const CommandAnswer a = c.raw ? ReadCd(*drive, c.lba, c.count) : Read10(*drive, c.lba, c.count);
    const bool hit = c.badFrame >= c.lba && c.badFrame < c.lba + c.count;
    if (hit) {
      EXPECT_EQ(a.status, 2);
      EXPECT_EQ(a.Sense(), kUnrecoveredRead);
      EXPECT_TRUE(a.data.empty()) << a.data.size() << " bytes";
      EXPECT_EQ(failing.Failed(), 1u);
    } else {
      EXPECT_EQ(a.status, 0);
      EXPECT_EQ(a.data, c.raw ? BinFrames(c.lba, c.count)
                              : std::vector<uint8_t>(iso_.begin() + c.lba * 2048, iso_.begin() + (c.lba + c.count) * 2048));
      EXPECT_EQ(failing.Failed(), 0u);
    }
  }
}

// Builds a cue sheet and bins by hand for the layouts the script does not write.
class HandMadeCue : public ::testing::Test {
 protected:
  std::vector<uint8_t> Mode1Frames(uint32_t firstLba, uint32_t count, uint32_t seed) {
    std::vector<uint8_t> user = testsupport::PatternBytes(count * 2048, seed);
    std::vector<uint8_t> frames(count * 2352);
    for (uint32_t i = 0; i < count; ++i) {
      platform::emulated::BuildMode1Sector(firstLba + i, user.data() + i * 2048, frames.data() + i * 2352);
    }
    return frames;
  }

  // The image's own answer first: the drive takes an image it cannot use as no medium.
  int OpenCue(const std::string& text, std::unique_ptr<IDeviceHandle>* drive, std::string* detail = nullptr) {
    testsupport::WriteWholeFile(scratch_ / "sheet.cue", text);
    const std::string path = (scratch_ / "sheet.cue").string();
    std::unique_ptr<platform::emulated::DiscImage> image;
    std::string reason;
    const int result = platform::emulated::DiscImage::Open(path, &image, &reason);
    if (detail) *detail = reason;
    if (result != platform::kErrorSuccess) return result;
    return platform::emulated::OpenEmulatedDrive(0, path, drive);
  }

  testsupport::ScratchDir scratch_;
};

TEST_F(HandMadeCue, Mode2TrackGivesForm1UserData) {
  std::vector<uint8_t> bin = testsupport::PatternBytes(3 * 2352, 21);
  testsupport::WriteWholeFile(scratch_ / "m2.bin", bin);
  std::unique_ptr<IDeviceHandle> drive;
  ASSERT_EQ(OpenCue("FILE \"m2.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", &drive), 0);
  CommandAnswer a = Read10(*drive, 1, 2);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(std::vector<uint8_t>(a.data.begin(), a.data.begin() + 2048),
            std::vector<uint8_t>(bin.begin() + 2352 + 24, bin.begin() + 2352 + 2072));
  EXPECT_EQ(std::vector<uint8_t>(a.data.begin() + 2048, a.data.end()),
            std::vector<uint8_t>(bin.begin() + 2 * 2352 + 24, bin.begin() + 2 * 2352 + 2072));
  EXPECT_EQ(ReadCd(*drive, 0, 3).data, bin);
  EXPECT_EQ(ReadCd(*drive, 0, 1, 0xF8, 4).status, 0);
  EXPECT_EQ(ReadCd(*drive, 0, 1, 0xF8, 2).Sense(), kIllegalModeForTrack);
  EXPECT_EQ(ReadTrackInformation(*drive, 1).data[6], 2);  // data mode 2
}

// Sheets made on Windows name their file in upper case beside a file in lower case:
// the one file of the sheet's folder that matches without regard to case is taken,
// and a sheet that two files match is refused rather than guessed.
TEST_F(HandMadeCue, TakesTheOneFileThatMatchesWithoutRegardToCase) {
  const std::vector<uint8_t> data = Mode1Frames(0, 4, 41);
  const std::vector<uint8_t> audio = testsupport::PatternBytes(3 * 2352, 42);
  std::vector<uint8_t> bin(data.size() + audio.size());
  std::memcpy(bin.data(), data.data(), data.size());
  std::memcpy(bin.data() + data.size(), audio.data(), audio.size());
  testsupport::WriteWholeFile(scratch_ / "isofs-m1.bin", bin);
  const std::string sheet =
      "FILE \"ISOFS-M1.BIN\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"
      "  TRACK 02 AUDIO\r\n    INDEX 00 00:00:04\r\n    INDEX 01 00:00:05\r\n";
  std::unique_ptr<IDeviceHandle> drive;
  ASSERT_EQ(OpenCue(sheet, &drive), 0);
  EXPECT_EQ(ReadCd(*drive, 0, 4).data, data);
  EXPECT_EQ(ReadCd(*drive, 4, 3).data, audio);
  const CommandAnswer toc = ReadToc(*drive);
  ASSERT_EQ(toc.data.size(), 28u);
  EXPECT_EQ(Be32(toc.data, 16), 5u);  // track 2 starts at its INDEX 01
  const CommandAnswer read = Read10(*drive, 2, 1);
  ASSERT_EQ(read.status, 0);
  EXPECT_EQ(std::vector<uint8_t>(read.data.begin(), read.data.end()),
            std::vector<uint8_t>(bin.begin() + 2 * 2352 + 16, bin.begin() + 2 * 2352 + 16 + 2048));

  // With a second file of that name in another case, which one was meant is unknown.
  testsupport::WriteWholeFile(scratch_ / "IsoFs-M1.bin", bin);
  std::unique_ptr<IDeviceHandle> refused;
  std::string detail;
  EXPECT_EQ(OpenCue(sheet, &refused, &detail), platform::kErrorFileNotFound);
  EXPECT_NE(detail.find("ISOFS-M1.BIN"), std::string::npos) << detail;
}

TEST_F(HandMadeCue, SeveralFilesFollowOneAnother) {
  std::vector<uint8_t> data = Mode1Frames(0, 5, 31);
  std::vector<uint8_t> audio = testsupport::PatternBytes(4 * 2352, 32);
  testsupport::WriteWholeFile(scratch_ / "a.bin", data);
  fs::create_directory(scratch_ / "sub");
  testsupport::WriteWholeFile(scratch_ / "sub" / "b.bin", audio);
  std::unique_ptr<IDeviceHandle> drive;
  ASSERT_EQ(OpenCue("REM made by hand\r\n"
                    "FILE a.bin BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"
                    "FILE \"sub/b.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n    PREGAP 00:02:00\r\n"
                    "    INDEX 00 00:00:00\r\n    INDEX 01 00:00:01\r\n",
                    &drive),
            0);
  CommandAnswer toc = ReadToc(*drive);
  ASSERT_EQ(toc.data.size(), 28u);
  EXPECT_EQ(Be32(toc.data, 8), 0u);
  EXPECT_EQ(Be32(toc.data, 16), 6u);   // file a has 5 frames; INDEX 01 is frame 1 of file b
  EXPECT_EQ(Be32(toc.data, 24), 9u);   // lead-out: 5 + 4
  EXPECT_EQ(ReadCd(*drive, 5, 4).data, audio);
  EXPECT_EQ(ReadCd(*drive, 0, 5).data, data);
  EXPECT_EQ(Read10(*drive, 5, 1).Sense(), kIllegalModeForTrack);  // frame 0 of b: track 2's pregap
}

TEST_F(HandMadeCue, FileNamesResolve) {
  std::vector<uint8_t> data = Mode1Frames(0, 2, 41);
  testsupport::WriteWholeFile(scratch_ / "disc.bin", data);
  fs::create_directory(scratch_ / "elsewhere");
  testsupport::WriteWholeFile(scratch_ / "elsewhere" / "other.bin", data);
  const std::string track = "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
  for (const std::string& name : {std::string("disc.bin"), std::string("C:\\rips\\disc.bin"),
                                  std::string("/nowhere/at/all/disc.bin"),
                                  (scratch_ / "elsewhere" / "other.bin").string()}) {
    SCOPED_TRACE(name);
    std::unique_ptr<IDeviceHandle> drive;
    ASSERT_EQ(OpenCue("FILE \"" + name + "\" BINARY\n" + track, &drive), 0);
    EXPECT_EQ(ReadCd(*drive, 0, 2).data, data);
  }
  std::unique_ptr<IDeviceHandle> drive;
  EXPECT_EQ(OpenCue("FILE \"missing.bin\" BINARY\n" + track, &drive), platform::kErrorFileNotFound);
}

TEST_F(HandMadeCue, LayoutsThatCannotBeADiscAreRefused) {
  testsupport::WriteWholeFile(scratch_ / "disc.bin", Mode1Frames(0, 4, 51));
  const char* sheets[] = {
      // a track starting at or past the end of its file
      "FILE disc.bin BINARY\n TRACK 01 MODE1/2352\n INDEX 01 00:00:04\n",
      // two tracks at the same position
      "FILE disc.bin BINARY\n TRACK 01 MODE1/2352\n INDEX 01 00:00:00\n"
      " TRACK 02 AUDIO\n INDEX 01 00:00:00\n",
      // a pregap that reaches back to the previous track's start
      "FILE disc.bin BINARY\n TRACK 01 MODE1/2352\n INDEX 01 00:00:01\n"
      " TRACK 02 AUDIO\n INDEX 00 00:00:01\n INDEX 01 00:00:02\n",
      // not a cue sheet at all
      "\x7f" "ELF\x02\x01\x01",
  };
  for (const char* sheet : sheets) {
    SCOPED_TRACE(sheet);
    std::unique_ptr<IDeviceHandle> drive;
    EXPECT_EQ(OpenCue(sheet, &drive), platform::kErrorInvalidData);
    EXPECT_EQ(drive, nullptr);
  }
}

TEST_F(HandMadeCue, PregapOfTheFirstTrackLeadsToItsStart) {
  testsupport::WriteWholeFile(scratch_ / "disc.bin", testsupport::PatternBytes(10 * 2352, 61));
  std::unique_ptr<IDeviceHandle> drive;
  ASSERT_EQ(OpenCue("FILE disc.bin BINARY\n TRACK 01 AUDIO\n INDEX 00 00:00:00\n INDEX 01 00:00:03\n", &drive), 0);
  EXPECT_EQ(Be32(ReadToc(*drive).data, 8), 3u);
  EXPECT_EQ(ReadCd(*drive, 0, 1, 0xF8, 1).status, 0);  // the pregap is part of track 1
  CommandAnswer info = Send(*drive, {0x52, 0, 0, 0, 0, 1, 0, 0, 48, 0}, 48);  // by LBA 1
  EXPECT_EQ(info.data[2], 1);
  EXPECT_EQ(Be32(info.data, 24), 7u);
}

}  // namespace
