// The emulated drive over a plain image of 2048-byte sectors: what each command gives
// back, byte for byte, and the sense data of the failures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Device/Emulated/RawSectorCheck.h"
#include "platform/Device/MmcTestCommands.h"
#include "platform/Device/Emulated/EmulatedDrive.h"
#include "platform/Device/StorageDescriptor.h"
#include "platform/Win32Error.h"
#include "support/TestSupport.h"

namespace {

using namespace devicetest;
using platform::IDeviceHandle;
namespace fs = std::filesystem;

// Opens emulated drives through the platform's device handle and checks them from outside, with
// command blocks sent by the helpers of MmcTestCommands.h. The fixture writes a patterned image of
// 40 sectors to a scratch directory and keeps the same bytes in memory, so transferred data can be
// compared with the source. A command the drive refuses still gives result 0, with status 2 and
// sense data; a nonzero result means that the handle is closed or the request is malformed. The
// tests outside the fixture make their own images, cue sheets and mapfiles, and several capture
// standard error around the opening.
constexpr uint32_t kSectors = 40;

class PlainImageDrive : public ::testing::Test {
 protected:
  // The file has to be on disk before a test calls Open, since the drive is given a path, not the
  // bytes.
  void SetUp() override {
    image_ = testsupport::PatternBytes(kSectors * 2048, 7);
    path_ = scratch_ / "disc.iso";
    testsupport::WriteWholeFile(path_, image_);
  }

  // Uses EXPECT, since a fatal ASSERT cannot stand in a function that returns a value.
  std::unique_ptr<IDeviceHandle> Open(int number = 0) {
    std::unique_ptr<IDeviceHandle> drive;
    EXPECT_EQ(platform::emulated::OpenEmulatedDrive(number, path_.string(), &drive), 0);
    return drive;
  }

  // The expected user data, cut from the copy in memory: Sectors(5, 3) is bytes 10240 to 16383.
  // first + count must not exceed kSectors, as nothing here checks the range.
  std::vector<uint8_t> Sectors(uint32_t first, uint32_t count) const {
    return std::vector<uint8_t>(image_.begin() + first * 2048, image_.begin() + (first + count) * 2048);
  }

  testsupport::ScratchDir scratch_;
  std::filesystem::path path_;
  std::vector<uint8_t> image_;
};

TEST_F(PlainImageDrive, ReadCapacityGivesLastLbaAndBlockLength) {
  auto drive = Open();
  CommandAnswer a = ReadCapacity(*drive);
  ASSERT_EQ(a.result, 0);
  EXPECT_EQ(a.status, 0);
  ASSERT_EQ(a.data.size(), 8u);
  // The reply holds the last address, not the number of sectors: 39 for 40 sectors.
  EXPECT_EQ(Be32(a.data, 0), kSectors - 1);
  EXPECT_EQ(Be32(a.data, 4), 2048u);
  EXPECT_EQ(a.Sense(), kNoSense);
}

TEST_F(PlainImageDrive, Read10GivesTheImageSectors) {
  auto drive = Open();
  CommandAnswer a = Read10(*drive, 5, 3);
  ASSERT_EQ(a.result, 0);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.data, Sectors(5, 3));
  // Sector 39 is the last one there is, so this read ends exactly at the capacity and must still
  // succeed.
  EXPECT_EQ(Read10(*drive, kSectors - 1, 1).data, Sectors(kSectors - 1, 1));
}

TEST_F(PlainImageDrive, Read10StopsAtTheCallersBuffer) {
  auto drive = Open();
  // Two sectors are asked for, 4096 bytes, with room for 3000: all of sector 2 and the first 952
  // bytes of sector 3 arrive, and the status stays good. Read10 cannot make this case, because it
  // sizes the buffer from the count.
  CommandAnswer a = Send(*drive, {0x28, 0, 0, 0, 0, 2, 0, 0, 2, 0}, 3000);
  ASSERT_EQ(a.result, 0);
  EXPECT_EQ(a.status, 0);
  std::vector<uint8_t> expected = Sectors(2, 2);
  expected.resize(3000);
  EXPECT_EQ(a.data, expected);
}

TEST_F(PlainImageDrive, ReadsBeyondCapacityAreRefusedWhole) {
  auto drive = Open();
  // The first case starts just past the end, the second starts inside and runs one sector over,
  // and the last is one sector longer than the disc. 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a
  // range check done in that width would let it through.
  struct Case {
    uint32_t lba;
    uint16_t count;
  } cases[] = {{kSectors, 1}, {kSectors - 2, 3}, {0xFFFFFFFF, 2}, {0, kSectors + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lba);
    for (const CommandAnswer& a : {Read10(*drive, c.lba, c.count), ReadCd(*drive, c.lba, c.count)}) {
      EXPECT_EQ(a.result, 0);
      EXPECT_EQ(a.status, 2);
      // Nothing is handed over even for {38, 3}, whose first two sectors exist. A medium error
      // differs: there the sectors before the bad one do arrive.
      EXPECT_TRUE(a.data.empty());
      EXPECT_EQ(a.Sense(), kLbaOutOfRange);
      // 0x70 marks current sense data in the fixed format, and the 10 in byte 7 counts the bytes
      // after it: 8 + 10 = 18 in all.
      EXPECT_EQ(a.sense[0], 0x70);
      EXPECT_EQ(a.sense[7], 10);
    }
  }
}

TEST_F(PlainImageDrive, SenseIsCutToTheRequestedLength) {
  auto drive = Open();
  // Length 3 just takes in the sense key at byte 2, 14 just reaches the code and qualifier at 12
  // and 13, 18 is the whole of the sense data, and 32 asks for more than there is.
  for (uint8_t length : {uint8_t{0}, uint8_t{3}, uint8_t{14}, uint8_t{18}, uint8_t{32}}) {
    SCOPED_TRACE(length);
    CommandAnswer a = Send(*drive, {0x28, 0, 0, 0, 0, 100, 0, 0, 1, 0}, 2048, length);
    EXPECT_EQ(a.status, 2);
    uint8_t full[18] = {0x70, 0, 5, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x21, 0};
    for (size_t i = 0; i < a.sense.size(); ++i) {
      // The second bound keeps the index inside full when 32 bytes were asked for; bytes 18 and up
      // must then be zero.
      EXPECT_EQ(a.sense[i], i < length && i < 18 ? full[i] : 0) << "byte " << i;
    }
  }
}

TEST_F(PlainImageDrive, ReadTocListsOneDataTrackAndTheLeadOut) {
  auto drive = Open();
  CommandAnswer a = ReadToc(*drive);
  ASSERT_EQ(a.result, 0);
  EXPECT_EQ(a.status, 0);
  // The length field leaves out its own two bytes: 2 for the track numbers and 8 for each of the
  // two descriptors make 18, in a reply of 20 bytes. The lead-out, track 0xAA, starts at sector
  // 40, the first address after the data.
  const std::vector<uint8_t> expected = {0x00, 0x12, 1, 1,                   // length 18, tracks 1-1
                                         0, 0x14, 1, 0, 0, 0, 0, 0,          // track 1 data at 0
                                         0, 0x14, 0xAA, 0, 0, 0, 0, kSectors};  // lead-out
  EXPECT_EQ(a.data, expected);

  // The cut reply is a plain prefix, so its length field still says 18 and a caller can tell that
  // more is to be had.
  CommandAnswer cut = ReadToc(*drive, 12);
  EXPECT_EQ(cut.data, std::vector<uint8_t>(expected.begin(), expected.begin() + 12));

  // In minutes, seconds and frames an address is shifted by 150 frames, at 75 to the second:
  // sector 0 becomes 00:02:00, and the lead-out at 40 becomes 190 frames, 00:02:40.
  CommandAnswer msf = ReadToc(*drive, 804, true);
  ASSERT_EQ(msf.data.size(), 20u);
  EXPECT_EQ(std::vector<uint8_t>(msf.data.begin() + 8, msf.data.begin() + 12), (std::vector<uint8_t>{0, 0, 2, 0}));
  EXPECT_EQ(std::vector<uint8_t>(msf.data.begin() + 16, msf.data.end()), (std::vector<uint8_t>{0, 0, 2, 40}));
}

TEST_F(PlainImageDrive, ReadTrackInformationGivesStartAndSize) {
  auto drive = Open();
  CommandAnswer a = ReadTrackInformation(*drive, 1);
  ASSERT_EQ(a.result, 0);
  EXPECT_EQ(a.status, 0);
  ASSERT_EQ(a.data.size(), 48u);
  // As in the table of contents, the length does not count its own two bytes: 48 - 2 = 46.
  EXPECT_EQ((a.data[0] << 8) | a.data[1], 46);
  EXPECT_EQ(a.data[2], 1);
  EXPECT_EQ(Be32(a.data, 8), 0u);
  EXPECT_EQ(Be32(a.data, 24), kSectors);

  EXPECT_EQ(ReadTrackInformation(*drive, 1, 28).data.size(), 28u);
  // The disc has track 1 alone. 0x01000001 ends in the byte 1, so a drive that looked at just the
  // low byte of the track number would wrongly accept it.
  for (uint32_t track : {0u, 2u, 0xFFu, 0x01000001u}) {
    CommandAnswer bad = ReadTrackInformation(*drive, track);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.Sense(), kInvalidField);
    EXPECT_TRUE(bad.data.empty());
  }
}

TEST_F(PlainImageDrive, ReadCdMakesAWellFormedMode1Sector) {
  auto drive = Open();
  CommandAnswer a = ReadCd(*drive, 7, 2);
  ASSERT_EQ(a.result, 0);
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(a.data.size(), 2 * 2352u);
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const uint8_t* s = a.data.data() + i * 2352;
    const uint8_t sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(std::memcmp(s, sync, 12), 0);
    // LBA 7 + 150 = 00:02:07, mode 1
    EXPECT_EQ(s[12], 0x00);
    // The address bytes are in BCD. Adding i works because 7 and 8 look the same in BCD and in
    // binary.
    EXPECT_EQ(s[13], 0x02);
    EXPECT_EQ(s[14], 0x07 + i);
    EXPECT_EQ(s[15], 1);
    EXPECT_EQ(std::vector<uint8_t>(s + 16, s + 2064), Sectors(7 + i, 1));
    // The EDC covers the sync pattern, header and user data, bytes 0 to 2063, and is stored right
    // after them. The eight bytes that follow it must be zero, and the parity check then covers
    // all 86 P and 52 Q vectors.
    EXPECT_EQ(StoredEdc(s), BitwiseEdc(s, 2064));
    EXPECT_EQ(std::vector<uint8_t>(s + 2068, s + 2076), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(CountBadParityVectors(s), 0);
  }
}

TEST_F(PlainImageDrive, ReadCdForms) {
  auto drive = Open();
  // 0x10 selects the user data alone, so 2048 bytes come per sector although ReadCd makes room for
  // 2352.
  CommandAnswer userOnly = ReadCd(*drive, 3, 2, 0x10);
  EXPECT_EQ(userOnly.status, 0);
  EXPECT_EQ(userOnly.data, Sectors(3, 2));
  // Field selections other than the full sector (0xF8) and user data (0x10) are refused: nothing
  // at all, the full sector without its EDC and ECC, without its sync, or with C2 error flags
  // added.
  for (uint8_t fields : {0x00, 0xF0, 0x78, 0xFA}) {
    CommandAnswer a = ReadCd(*drive, 3, 1, fields);
    EXPECT_EQ(a.Sense(), kInvalidField) << int(fields);
  }
  EXPECT_EQ(ReadCd(*drive, 3, 1, 0xF8, 2).status, 0);  // expects MODE1: matches
  EXPECT_EQ(ReadCd(*drive, 3, 1, 0xF8, 1).Sense(), kIllegalModeForTrack);  // expects CD-DA
  EXPECT_EQ(ReadCd(*drive, 3, 1, 0xF8, 4).Sense(), kIllegalModeForTrack);  // expects MODE2
  // 6 names no sector type, so the command itself is at fault; types 1 and 4 above are valid but
  // do not match the track, which gives a different sense code.
  EXPECT_EQ(ReadCd(*drive, 3, 1, 0xF8, 6).Sense(), kInvalidField);
}

TEST_F(PlainImageDrive, UnknownCommandsAreRejected) {
  auto drive = Open();
  // Several of these are real MMC commands, such as READ(12), 0xA8, and WRITE(10), 0x2A; they are
  // refused in the same way as 0xFF.
  for (uint8_t opcode : {0xA8, 0x2A, 0x1B, 0x46, 0x51, 0xFF}) {
    // Twelve bytes are sent so that a block too short for its operation code, which gives
    // kInvalidField, cannot be the cause.
    CommandAnswer a = Send(*drive, {opcode, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 64);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(a.Sense(), kInvalidOpcode) << int(opcode);
  }
  // A command block shorter than its operation code needs.
  EXPECT_EQ(Send(*drive, {0x28, 0, 0, 0, 0, 0}, 2048).Sense(), kInvalidField);
}

TEST_F(PlainImageDrive, InquiryAndTestUnitReady) {
  auto drive = Open();
  EXPECT_EQ(Send(*drive, {0, 0, 0, 0, 0, 0}, 0).status, 0);
  // 96 bytes are allowed but the standard reply is 36 long. Its text fields are padded with spaces
  // to fixed widths: 8 for the vendor, 16 for the product and 4 for the revision.
  CommandAnswer a = Send(*drive, {0x12, 0, 0, 0, 96, 0}, 96);
  ASSERT_EQ(a.data.size(), 36u);
  EXPECT_EQ(a.data[0], 5);
  EXPECT_EQ(std::string(a.data.begin() + 8, a.data.end()), "ORVANE  Emulated Drive  1.0 ");
  // Bit 0 of byte 1 asks for a vital product data page, here 0x80, which the drive refuses.
  EXPECT_EQ(Send(*drive, {0x12, 1, 0x80, 0, 96, 0}, 96).Sense(), kInvalidField);
}

TEST_F(PlainImageDrive, Queries) {
  // The number given at opening comes back as the port number of the SCSI address below.
  auto drive = Open(4);
  uint64_t length = 0;
  EXPECT_EQ(drive->GetLengthInfo(&length), 0);
  EXPECT_EQ(length, uint64_t{kSectors} * 2048);

  platform::ScsiAddress address;
  EXPECT_EQ(drive->GetScsiAddress(&address), 0);
  EXPECT_EQ(address.length, 8u);
  EXPECT_EQ(address.portNumber, 4);
  EXPECT_EQ(address.pathId, 0);
  EXPECT_EQ(address.targetId, 0);
  EXPECT_EQ(address.lun, 0);

  platform::DiskGeometry geometry;
  EXPECT_EQ(drive->GetDriveGeometry(&geometry), platform::kErrorInvalidFunction);

  std::vector<uint8_t> reply(10240);
  ASSERT_EQ(drive->QueryStorageProperty(reply.data(), 10240), 0);
  // The descriptor is little-endian, unlike the SCSI replies that Be32 reads. The words at 12 and
  // 16 are offsets from the start of the reply to zero-terminated strings, which lack the padding
  // of the INQUIRY fields.
  auto u32 = [&](size_t at) {
    return uint32_t{reply[at]} | (uint32_t{reply[at + 1]} << 8) | (uint32_t{reply[at + 2]} << 16) |
           (uint32_t{reply[at + 3]} << 24);
  };
  EXPECT_STREQ(reinterpret_cast<const char*>(reply.data() + u32(12)), "ORVANE");
  EXPECT_STREQ(reinterpret_cast<const char*>(reply.data() + u32(16)), "Emulated Drive");
  EXPECT_EQ(u32(28), platform::kBusTypeScsi);
  EXPECT_EQ(drive->QueryStorageProperty(reply.data(), 20), platform::kErrorInsufficientBuffer);
}

TEST_F(PlainImageDrive, ClosedDriveRefusesEverything) {
  auto drive = Open();
  EXPECT_EQ(drive->Close(), 0);
  uint64_t length;
  platform::ScsiAddress address;
  uint8_t reply[256];
  // The refusal shows in the result, not in a SCSI status, since the command does not get as far
  // as the drive's answer. A second Close is refused likewise.
  EXPECT_EQ(Read10(*drive, 0, 1).result, platform::kErrorInvalidHandle);
  EXPECT_EQ(drive->GetLengthInfo(&length), platform::kErrorInvalidHandle);
  EXPECT_EQ(drive->GetScsiAddress(&address), platform::kErrorInvalidHandle);
  EXPECT_EQ(drive->QueryStorageProperty(reply, sizeof(reply)), platform::kErrorInvalidHandle);
  EXPECT_EQ(drive->Close(), platform::kErrorInvalidHandle);
}

TEST_F(PlainImageDrive, MalformedRequestsAreRefused) {
  auto drive = Open();
  // One request is reused, so the order matters: a fault is put right before the next is made. The
  // command length is mended to 10 before the missing buffer is tried, and dataLength goes back to
  // 0 before the sense length of 33.
  platform::PassThroughRequest request;
  request.cdb[0] = 0x28;
  request.cdbLength = 0;
  EXPECT_EQ(drive->PassThrough(request), platform::kErrorInvalidParameter);
  request.cdbLength = 17;
  EXPECT_EQ(drive->PassThrough(request), platform::kErrorInvalidParameter);
  request.cdbLength = 10;
  request.direction = platform::DataDirection::In;
  request.dataLength = 2048;  // no buffer
  EXPECT_EQ(drive->PassThrough(request), platform::kErrorInvalidParameter);
  request.dataLength = 0;
  request.senseLength = 33;
  EXPECT_EQ(drive->PassThrough(request), platform::kErrorInvalidParameter);
}

TEST(EmulatedDriveNoMedium, MediumCommandsReportNoMedium) {
  for (const char* setting : {"", "none"}) {
    SCOPED_TRACE(setting);
    std::unique_ptr<IDeviceHandle> drive;
    ASSERT_EQ(platform::emulated::OpenEmulatedDrive(3, setting, &drive), 0);
    for (const CommandAnswer& a : {Read10(*drive, 0, 1), ReadCd(*drive, 0, 1), ReadToc(*drive),
                                   ReadTrackInformation(*drive, 1), ReadCapacity(*drive),
                                   Send(*drive, {0, 0, 0, 0, 0, 0}, 0)}) {
      EXPECT_EQ(a.result, 0);
      EXPECT_EQ(a.status, 2);
      EXPECT_EQ(a.Sense(), kNoMedium);
      EXPECT_TRUE(a.data.empty());
    }
    // INQUIRY describes the drive rather than the disc, so it answers in full without a medium.
    EXPECT_EQ(Send(*drive, {0x12, 0, 0, 0, 36, 0}, 36).data.size(), 36u);
    // Starts at 99 so that the 0 checked below must have been written by the call.
    uint64_t length = 99;
    EXPECT_EQ(drive->GetLengthInfo(&length), 0);
    EXPECT_EQ(length, 0u);
    platform::ScsiAddress address;
    EXPECT_EQ(drive->GetScsiAddress(&address), 0);
    EXPECT_EQ(address.portNumber, 3);
  }
}

// An image that cannot be opened leaves the drive in the list, without a medium, and
// standard error says once which image and why: a drive that vanished without a
// word would leave the user nothing to go on.
TEST(EmulatedDriveOpen, AnUnusableImageLeavesADriveWithoutMediumAndSaysWhyOnce) {
  testsupport::ScratchDir scratch;
  testsupport::WriteWholeFile(scratch / "bad.cue", std::string("FILE \"x.bin\" BINARY\n  TRACK 01 NOSUCH\n"));
  // A missing plain image, a missing cue sheet, and a sheet that is there but names an unknown
  // track type.
  for (const std::string name : {"absent.iso", "absent.cue", "bad.cue"}) {
    SCOPED_TRACE(name);
    const std::string image = (scratch / name).string();
    std::unique_ptr<IDeviceHandle> drive;
    // The capture spans both openings of the same image, so a message repeated by the second would
    // show up.
    testing::internal::CaptureStderr();
    ASSERT_EQ(platform::emulated::OpenEmulatedDrive(4, image, &drive), 0);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(ReadCapacity(*drive).Sense(), kNoMedium);
    std::unique_ptr<IDeviceHandle> again;
    ASSERT_EQ(platform::emulated::OpenEmulatedDrive(4, image, &again), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // Position 0 means that nothing comes before the message, and the first line break being the
    // last character means that it is a single line.
    EXPECT_EQ(said.find("emulated drive 4: cannot use the image " + image + ": "), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
  }
}

// A mapfile that leaves no whole sector readable keeps the disc in the drive, every
// read of it failing, and standard error says so once: otherwise the scan would find
// nothing without a word. A mapfile that leaves one sector readable says nothing.
TEST(EmulatedDriveOpen, AMapfileThatLeavesNothingReadableIsSaidOnce) {
  // Offsets and sizes in the maps are bytes of the image file. 0x14000 is the whole plain image,
  // 40 * 2048, 0x13800 is the start of sector 39, and 0x930 is one frame of 2352. The area from
  // 0x400 to 0xC00 is as long as a sector but covers just half of sector 0 and half of sector 1,
  // so neither is whole.
  const struct Case {
    const char* what;
    bool cue;         // a cue sheet over an audio .bin of 40 frames, else a plain image of 40 sectors
    const char* map;  // beside the image file; null for none
    bool said;
  } cases[] = {
      {"empty mapfile", false, "", true},
      {"status line only", false, "0x0 +\n", true},
      {"every area bad", false, "0x0 ?\n0x0 0x14000 -\n", true},
      {"every area non-tried", false, "0x0 0x14000 ?\n", true},
      {"finished only beyond the image", false, "0x14000 0x800 +\n", true},
      {"finished less than a whole sector", false, "0x400 0x800 +\n", true},
      {"finished, then marked bad by a later line", false, "0x0 0x14000 +\n0x0 0x14000 -\n", true},
      {"the last sector readable", false, "0x13800 0x800 +\n", false},
      {"the first sector readable", false, "0x0 0x800 +\n0x800 0x13800 -\n", false},
      {"no mapfile", false, nullptr, false},
      {"empty mapfile beside the .bin", true, "", true},
      {"the .bin's first frame readable", true, "0x0 0x930 +\n", false},
  };
  testsupport::ScratchDir scratch;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh name per case keeps the mapfile of an earlier case from lying beside this one's
    // image.
    const std::string name = "disc" + std::to_string(n++);
    const fs::path file = scratch / (name + (c.cue ? ".bin" : ".iso"));
    testsupport::WriteWholeFile(file, testsupport::PatternBytes(40 * (c.cue ? 2352 : 2048), 5));
    fs::path image = file;
    if (c.cue) {
      image = scratch / (name + ".cue");
      testsupport::WriteWholeFile(image, "FILE " + file.filename().string() + " BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n");
    }
    // The suffix goes after the full file name, as in disc0.iso.map. A null map writes no file,
    // which is not the same as an empty one.
    if (c.map) testsupport::WriteWholeFile(file.string() + ".map", std::string(c.map));

    testing::internal::CaptureStderr();
    std::unique_ptr<IDeviceHandle> drive, again;
    ASSERT_EQ(platform::emulated::OpenEmulatedDrive(5, image.string(), &drive), 0);
    ASSERT_EQ(platform::emulated::OpenEmulatedDrive(5, image.string(), &again), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // The mapfile is named, beside the image file it belongs to (a cue sheet's .bin).
    EXPECT_EQ(said, c.said ? "emulated drive 5: every read of the image " + image.string() + " fails: the mapfile " +
                                 file.string() + ".map marks no sector of " + file.string() + " readable\n"
                           : "");
    // The medium keeps its full size whatever the map says: 40 sectors of either kind, so the last
    // address is 39.
    EXPECT_EQ(Be32(ReadCapacity(*drive).data, 0), 39u);
    if (c.said) {
      // READ CD with no expected sector type suits the audio track as well as the plain image.
      EXPECT_EQ(ReadCd(*drive, 0, 1).Sense(), kUnrecoveredRead);
    }
  }
}

// A cue sheet over two .bin files, neither with a readable sector: each mapfile is named
// with its .bin, in the sheet's order.
TEST(EmulatedDriveOpen, EachMapfileThatLeavesNothingReadableIsNamed) {
  testsupport::ScratchDir scratch;
  std::string sheet;
  for (const char* name : {"one.bin", "two.bin"}) {
    testsupport::WriteWholeFile(scratch / name, testsupport::PatternBytes(20 * 2352, 5));
    // 0xB7C0 is 47040, which is 20 * 2352, so the bad area covers the whole .bin.
    testsupport::WriteWholeFile((scratch / name).string() + ".map", std::string("0x0 0xB7C0 -\n"));
    // The first letter of the name picks the track number: one.bin gets TRACK 01 and two.bin TRACK
    // 02.
    sheet += std::string("FILE ") + name + " BINARY\n TRACK 0" + (name[0] == 'o' ? "1" : "2") +
             " AUDIO\n INDEX 01 00:00:00\n";
  }
  const fs::path cue = scratch / "two.cue";
  testsupport::WriteWholeFile(cue, sheet);
  testing::internal::CaptureStderr();
  std::unique_ptr<IDeviceHandle> drive;
  ASSERT_EQ(platform::emulated::OpenEmulatedDrive(6, cue.string(), &drive), 0);
  const std::string one = (scratch / "one.bin").string(), two = (scratch / "two.bin").string();
  // Both mapfiles share one line, joined by a semicolon, with a single line break at the end.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "emulated drive 6: every read of the image " + cue.string() + " fails: the mapfile " + one +
                ".map marks no sector of " + one + " readable; the mapfile " + two + ".map marks no sector of " +
                two + " readable\n");
}

TEST(EmulatedDriveOpen, EmptyImageIsADriveWithoutMedium) {
  testsupport::ScratchDir scratch;
  testsupport::WriteWholeFile(scratch / "empty.iso", std::string());
  std::unique_ptr<IDeviceHandle> drive;
  ASSERT_EQ(platform::emulated::OpenEmulatedDrive(0, (scratch / "empty.iso").string(), &drive), 0);
  EXPECT_EQ(ReadCapacity(*drive).Sense(), kNoMedium);
}

}  // namespace

namespace {

// ORVANE_FAILED_READ_MS while the object lives.
class FailedReadDelay {
 public:
  // The environment belongs to the whole process, so two of these must not overlap: the first to
  // be destroyed would remove the setting for both.
  explicit FailedReadDelay(const char* value) { setenv("ORVANE_FAILED_READ_MS", value, 1); }
  ~FailedReadDelay() { unsetenv("ORVANE_FAILED_READ_MS"); }
};

}  // namespace

// A read that meets an unreadable sector hands over the sectors before it, fails with
// a medium error, and takes as long as a drive's retries are set to take.
TEST_F(PlainImageDrive, AFailedReadGivesWhatCameBeforeItAndTakesTheSetDelay) {
  // Marks sectors 10 and 11 as bad. The map is written before the drive is opened on the image.
  testsupport::WriteWholeFile(path_.string() + ".map", testsupport::DdrescueMapText(image_.size(), {{10, 2}}));
  FailedReadDelay delay("120");
  auto drive = Open();
  const auto start = std::chrono::steady_clock::now();
  // Asks for sectors 4 to 19 and meets the bad area at 10, so the six sectors 4 to 9 arrive.
  CommandAnswer a = Read10(*drive, 4, 16);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(a.status, 2);
  EXPECT_EQ(a.Sense(), kUnrecoveredRead);
  EXPECT_EQ(a.data, Sectors(4, 6));
  // Checks just a lower bound, as a busy machine may take longer.
  EXPECT_GE(took, std::chrono::milliseconds(120));
  // A read that stays clear of the area, and a raw read up to it.
  EXPECT_EQ(Read10(*drive, 12, 20).data, Sectors(12, 20));
  // Raw sectors 8 to 11: 8 and 9 arrive before the bad one. The last check skips the first raw
  // sector and the 16 bytes of sync and header of the second to reach the user data of sector 9.
  CommandAnswer raw = Send(*drive, {0xBE, 0, 0, 0, 0, 8, 0, 0, 4, 0xF8, 0, 0}, 4 * 2352);
  EXPECT_EQ(raw.Sense(), kUnrecoveredRead);
  ASSERT_EQ(raw.data.size(), 2u * 2352);
  EXPECT_EQ(std::vector<uint8_t>(raw.data.begin() + 2352 + 16, raw.data.begin() + 2352 + 16 + 2048), Sectors(9, 1));
}

TEST(EmulatedDriveDelay, TheSettingIsReadAsWholeMillisecondsWithinItsRange) {
  // Text that is not a whole number from end to end counts as 0, as does a negative one, and a
  // value that is too large is held at 60000.
  const struct {
    const char* value;
    uint32_t ms;
  } cases[] = {{"", 0}, {"0", 0}, {"250", 250}, {"-5", 0}, {"12ms", 0}, {"999999999999", 60000}, {"60000", 60000}};
  for (const auto& c : cases) {
    FailedReadDelay delay(c.value);
    EXPECT_EQ(platform::emulated::FailedReadDelayMs(), c.ms) << c.value;
  }
  unsetenv("ORVANE_FAILED_READ_MS");
  EXPECT_EQ(platform::emulated::FailedReadDelayMs(), 0u);
}
