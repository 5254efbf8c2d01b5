/*
 * Tests the optical drive device against a scripted machine that answers its commands and logs
 * them. A test describes a disc, adds it as a drive, opens the device on it, then compares the
 * results with the disc's script, and in places the logged commands too. The cases run from the
 * bytes of single commands through open and close to track tables, capacity and the description
 * text. Table-driven tests build a machine and a device for each case, so no state passes between
 * cases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/Win32Error.h"
#include "Kernel/Device/CdRomDevice.h"
#include "Kernel/support/GeometryFields.h"
#include "Kernel/support/ScriptedDrive.h"

namespace {

using scripted::Disc;
using scripted::Machine;
using scripted::MakeToc;

class CdRomDeviceTest : public ::testing::Test {
 protected:
  // Adds the drive before opening it, since Open looks it up by number. The device returned is the
  // fixture's own, so a second call reopens the same object.
  KCdRomDevice& OpenDrive(Disc disc, int number = 0) {
    machine.AddDrive(number, std::move(disc));
    EXPECT_EQ(device.Open(kDeviceTypeOptical, number), 0);
    return device;
  }

  // The machine is declared before the device and so is destroyed after it; a device still open at
  // the end of a test can close its handle on a live machine.
  Machine machine;
  KCdRomDevice device;
};

TEST_F(CdRomDeviceTest, SendsEachCommandAsTheDriveExpects) {
  OpenDrive(scripted::DataDisc(1000));
  // Sized for three raw sectors of 2352 bytes, which also holds the three 2048-byte sectors of the
  // first read.
  std::vector<uint8_t> buffer(3 * 2352);
  ASSERT_EQ(device.ReadSectors(0x123, buffer.data(), 3), 0);
  ASSERT_EQ(device.ReadRawSectors(0x456, buffer.data(), 2), 0);
  i64 start, length;
  int audio;
  ASSERT_EQ(device.GetTrackInfo(0, &start, &length, &audio), 1);

  // The first two commands are sent by Open: READ CAPACITY and READ TOC. Numbers inside a command
  // are big-endian, so sector 0x123 appears as 01 23, and the length bytes 03 24 and 01 28 are the
  // 804 and 296 bytes expected as data length.
  struct Expected {
    std::vector<uint8_t> cdb;
    uint32_t dataLength;
    uint8_t senseLength;
  } expected[] = {
      {{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 84, 14},
      {{0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24, 0}, 804, 0},
      {{0x28, 0, 0, 0, 0x01, 0x23, 0, 0, 3, 0}, 3 * 2048, 14},
      {{0xBE, 0, 0, 0, 0x04, 0x56, 0, 0, 2, 0xF8, 0, 0}, 2 * 2352, 14},
      {{0x52, 1, 0, 0, 0, 1, 0, 0x01, 0x28, 0}, 296, 14},
  };
  const auto& sent = machine.Commands();
  // Asserted rather than expected, because the loop uses the same index for both lists.
  ASSERT_EQ(sent.size(), std::size(expected));
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].cdb, expected[i].cdb);
    EXPECT_EQ(sent[i].dataLength, expected[i].dataLength);
    EXPECT_EQ(sent[i].senseLength, expected[i].senseLength);
    EXPECT_EQ(sent[i].direction, platform::DataDirection::In);
    EXPECT_EQ(sent[i].timeoutSeconds, 60u);
    // path, target and unit come from the drive's SCSI address {8, 1, 2, 3, 4}
    EXPECT_EQ(sent[i].pathId, 2);
    EXPECT_EQ(sent[i].targetId, 3);
    EXPECT_EQ(sent[i].lun, 4);
  }
}

TEST_F(CdRomDeviceTest, ReadsReturnTheDriveData) {
  OpenDrive(scripted::DataDisc(1000));
  std::vector<uint8_t> user(4 * 2048);
  ASSERT_EQ(device.ReadSectors(10, user.data(), 4), 0);
  // The last argument picks the sector form: false gives the 2048 user bytes of each sector, true
  // the full 2352.
  EXPECT_EQ(user, scripted::SectorBytes(10, 4, false));
  std::vector<uint8_t> raw(2 * 2352);
  ASSERT_EQ(device.ReadRawSectors(20, raw.data(), 2), 0);
  EXPECT_EQ(raw, scripted::SectorBytes(20, 2, true));
}

TEST_F(CdRomDeviceTest, RejectedOrRefusedCommandsFail) {
  Disc disc = scripted::DataDisc(1000);
  disc.badSectors = {5};
  OpenDrive(disc);
  std::vector<uint8_t> buffer(8 * 2352);
  // One bad sector fails the whole read: sectors 4 and 5 are asked for and 5 is bad. The read of 6
  // and 7 further down misses it and succeeds, so the earlier failure does not stick to the
  // device.
  EXPECT_EQ(device.ReadSectors(4, buffer.data(), 2), platform::kErrorFunctionFailed);
  EXPECT_EQ(device.ReadRawSectors(5, buffer.data(), 1), platform::kErrorFunctionFailed);
  EXPECT_EQ(device.ReadSectors(6, buffer.data(), 2), 0);
  // No retry: one command per read.
  EXPECT_EQ(machine.CommandsWithOpcode(0x28).size(), 2u);

  KCdRomDevice refusing;
  Disc refused = scripted::DataDisc(1000);
  refused.refuseAllCommands = true;
  machine.AddDrive(1, refused);
  // Open succeeds although the drive refuses commands, so a failed capacity or TOC request does
  // not make it fail; the refusal shows up at the read.
  ASSERT_EQ(refusing.Open(kDeviceTypeOptical, 1), 0);
  EXPECT_EQ(refusing.ReadSectors(0, buffer.data(), 1), platform::kErrorFunctionFailed);
}

TEST_F(CdRomDeviceTest, ReadsThatDoNotFitTheCommandAreRefused) {
  OpenDrive(scripted::DataDisc(1000));
  std::vector<uint8_t> buffer(2048);
  // Sector 2^32 + 5 would otherwise be read as sector 5.
  EXPECT_EQ(device.ReadSectors((u64{1} << 32) + 5, buffer.data(), 1), platform::kErrorInvalidParameter);
  // The command has 16 bits for the sector count, so 0x10000 would be sent as 0. The null buffer
  // is harmless because the count is rejected before a command is sent.
  EXPECT_EQ(device.ReadSectors(0, nullptr, 0x10000), platform::kErrorInvalidParameter);
  EXPECT_TRUE(machine.CommandsWithOpcode(0x28).empty());
}

TEST_F(CdRomDeviceTest, OpenCloseAndTheClosedState) {
  std::vector<uint8_t> buffer(2048);
  VolumeGeometry geometry;
  std::string description;
  // Before any Open the two reads report that the device is not open, while geometry and
  // description report not ready. Callers that tell these errors apart depend on the difference.
  EXPECT_EQ(device.ReadSectors(0, buffer.data(), 1), platform::kErrorDeviceNotOpen);
  EXPECT_EQ(device.ReadRawSectors(0, buffer.data(), 1), platform::kErrorDeviceNotOpen);
  EXPECT_EQ(device.GetGeometry(&geometry), platform::kErrorNotReady);
  EXPECT_EQ(device.GetDescription(&description), platform::kErrorNotReady);
  EXPECT_EQ(device.GetTrackCount(), 0);
  EXPECT_EQ(device.GetNumber(), -1);
  int type = 0;
  // The type query returns 0 even on a closed device; the -1 in the output is what marks it as
  // closed.
  EXPECT_EQ(device.GetDeviceType(&type), 0);
  EXPECT_EQ(type, -1);

  // A device type other than the optical one, which is 4 further down, is rejected.
  EXPECT_EQ(device.Open(3, 0), platform::kErrorInvalidParameter);
  machine.SetOpenError(5, 5);
  // The system's error comes back unchanged, and the failed attempt leaves the device in its
  // closed state.
  EXPECT_EQ(device.Open(kDeviceTypeOptical, 5), 5);
  EXPECT_EQ(device.GetNumber(), -1);
  EXPECT_EQ(device.IsOpen(), 0);

  OpenDrive(scripted::DataDisc(1000), 7);
  EXPECT_EQ(device.IsOpen(), 1);
  EXPECT_EQ(device.GetNumber(), 7);
  EXPECT_EQ(device.GetDeviceType(&type), 0);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(machine.LiveHandles(), 1);
  // Opening again closes first.
  EXPECT_EQ(device.Open(kDeviceTypeOptical, 7), 0);
  // A count of 1 proves that the first handle was released; a reopen that forgot it would show 2.
  EXPECT_EQ(machine.LiveHandles(), 1);
  EXPECT_EQ(device.Close(), 0);
  EXPECT_EQ(machine.LiveHandles(), 0);
  EXPECT_EQ(device.GetNumber(), -1);
  EXPECT_EQ(device.GetGeometry(&geometry), platform::kErrorNotReady);
  // Closing a closed device is no error, so callers may close without asking first.
  EXPECT_EQ(device.Close(), 0);
}

TEST_F(CdRomDeviceTest, AFailingCloseReportsTheErrorAndLetsTheHandleGo) {
  Disc disc = scripted::DataDisc(1000);
  disc.closeResult = 6;
  OpenDrive(disc, 2);
  // The error is reported but the handle counts as gone, so a caller must not try to close it
  // again. A clean close also resets the number to -1, which this path does not.
  EXPECT_EQ(device.Close(), 6);
  EXPECT_EQ(device.IsOpen(), 0);
  EXPECT_EQ(machine.LiveHandles(), 0);
  EXPECT_EQ(device.GetNumber(), 2);  // the other fields stay
}

// Track counts and lengths over a table of contents, with and without the drive's
// own track sizes.
TEST_F(CdRomDeviceTest, TrackInformation) {
  // A TOC entry is control, track number and start sector; control 4 means data, 0 means audio,
  // and track 0xAA is the lead-out. The index is zero-based while track numbers start at 1, so
  // index 2 is track 3. A length is the next start minus the own start, as in 5000 - 1000 = 4000,
  // unless the drive gives a size for that track.
  struct TrackCase {
    const char* what;
    std::vector<uint8_t> toc;
    std::map<uint32_t, uint32_t> trackSizes;
    int count;
    int index;
    i64 start;
    i64 length;
    int audio;
  } cases[] = {
      {"middle of three tracks, from the TOC",
       MakeToc(1, 3, {{0, 1, 0}, {0, 2, 1000}, {4, 3, 5000}, {4, 0xAA, 9000}}), {}, 3, 1, 1000, 4000, 1},
      {"last track runs to the lead-out",
       MakeToc(1, 3, {{0, 1, 0}, {0, 2, 1000}, {4, 3, 5000}, {4, 0xAA, 9000}}), {}, 3, 2, 5000, 4000, 0},
      {"the drive's track size wins",
       MakeToc(1, 3, {{0, 1, 0}, {0, 2, 1000}, {4, 3, 5000}, {4, 0xAA, 9000}}), {{3, 3900}}, 3, 2, 5000, 3900, 0},
      {"no lead-out: the last track runs to the total sectors",
       MakeToc(1, 2, {{0, 1, 0}, {4, 2, 2000}}), {}, 2, 1, 2000, 8000, 0},
      {"index past the count", MakeToc(1, 2, {{0, 1, 0}, {4, 2, 2000}}), {}, 2, 2, -1, -1, -1},
      {"negative index", MakeToc(1, 2, {{0, 1, 0}, {4, 2, 2000}}), {}, 2, -1, -1, -1, -1},
      {"starts out of order give an empty track",
       MakeToc(1, 2, {{4, 1, 5000}, {4, 2, 100}, {4, 0xAA, 9000}}), {}, 2, 0, 5000, 0, 0},
      {"start past the medium's end gives an empty track",
       MakeToc(1, 1, {{4, 1, 20000}}), {}, 1, 0, 20000, 0, 0},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.what);
    Machine local;
    Disc disc = scripted::DataDisc(10000);
    disc.toc = c.toc;
    disc.trackSizes = c.trackSizes;
    local.AddDrive(0, disc);
    KCdRomDevice cd;
    ASSERT_EQ(cd.Open(kDeviceTypeOptical, 0), 0);
    EXPECT_EQ(cd.GetTrackCount(), c.count);
    // Preset to -1 so that the two bad-index cases, which expect -1 throughout, prove that a
    // refused call writes nothing.
    i64 start = -1, length = -1;
    int audio = -1;
    // An expected start of -1 marks the cases where the call itself must return 0.
    int expectedResult = c.start >= 0 ? 1 : 0;
    EXPECT_EQ(cd.GetTrackInfo(c.index, &start, &length, &audio), expectedResult);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(audio, c.audio);
  }
}

TEST_F(CdRomDeviceTest, TrackSizesAreAskedOncePerOpen) {
  Disc disc = scripted::DataDisc(10000);
  disc.toc = MakeToc(1, 2, {{0, 1, 0}, {4, 2, 3000}, {4, 0xAA, 10000}});
  // Keyed by track number: the drive knows a size for track 1 and fails the request for track 2.
  disc.trackSizes = {{1, 2900}};
  OpenDrive(disc);
  i64 start, length;
  int audio;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(device.GetTrackInfo(0, &start, &length, &audio), 1);
    ASSERT_EQ(device.GetTrackInfo(1, &start, &length, &audio), 1);
  }
  auto asked = machine.CommandsWithOpcode(0x52);
  // Track 1 answered and is kept; track 2's failure is not, so it is asked each time.
  EXPECT_EQ(asked.size(), 1u + 3u);
  ASSERT_EQ(device.Open(kDeviceTypeOptical, 0), 0);
  ASSERT_EQ(device.GetTrackInfo(0, &start, &length, &audio), 1);
  // Opening again drops the kept size, so track 1 is asked once more: 4 + 1 = 5. Without that, a
  // changed disc would keep the old disc's track size.
  EXPECT_EQ(machine.CommandsWithOpcode(0x52).size(), 5u);
}

TEST_F(CdRomDeviceTest, AFailedTocReadsAsOneTrackOverTheWholeMedium) {
  Disc disc = scripted::DataDisc(5000);
  // Without a TOC there is no control value to go by, and the single track is reported as audio
  // although the disc was made as a data disc.
  disc.toc.reset();
  OpenDrive(disc);
  EXPECT_EQ(device.GetTrackCount(), 1);
  i64 start, length;
  int audio;
  ASSERT_EQ(device.GetTrackInfo(0, &start, &length, &audio), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 5000);
  EXPECT_EQ(audio, 1);
}

TEST_F(CdRomDeviceTest, TotalBytesWeighAudioAndDataSectors) {
  Disc disc = scripted::DataDisc(10000);
  disc.toc = MakeToc(1, 3, {{0, 1, 0}, {0, 2, 1000}, {4, 3, 5000}, {4, 0xAA, 9000}});
  OpenDrive(disc);
  i64 total = -1;
  EXPECT_EQ(device.GetTotalBytes(&total), 1);
  // Sectors 0 to 4999 are audio and 5000 to 8999 data: 11,760,000 + 8,192,000 = 19,952,000 bytes.
  // The 1000 sectors past the lead-out at 9000 do not count, though the medium has 10000.
  EXPECT_EQ(total, 5000 * 2352 + 4000 * 2048);
  KCdRomDevice closed;
  // A closed device has no tracks, so the call still succeeds and overwrites the old total with 0.
  EXPECT_EQ(closed.GetTotalBytes(&total), 1);
  EXPECT_EQ(total, 0);
}

// A drive's geometry may claim any size; the last track still ends at the last 32-bit
// address, and the total of the tracks' bytes stays a number.
TEST_F(CdRomDeviceTest, AnAbsurdMediumSizeEndsTheLastTrackAtTheLastAddress) {
  struct SizeCase {
    const char* what;
    int64_t cylinders;
    uint8_t control;
    uint32_t start;
    i64 total;
  } cases[] = {
      {"2^56 sectors under an audio track", int64_t{1} << 40, 0, 0, (i64{1} << 32) * 2352},
      {"2^63 sectors under a data track", int64_t{1} << 47, 4, 1000, ((i64{1} << 32) - 1000) * 2048},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Machine local;
    Disc disc = scripted::DataDisc(10000);
    disc.toc = MakeToc(1, 1, {{c.control, 1, c.start}});
    // The sector count is cylinders x 1 x 65536, so 2^40 cylinders give 2^56 sectors and 2^47 give
    // 2^63, one more than a signed 64-bit number can hold.
    disc.driveGeometry = platform::DiskGeometry{c.cylinders, 11, 1, 1 << 16, 2048};
    local.AddDrive(0, disc);
    KCdRomDevice cd;
    ASSERT_EQ(cd.Open(kDeviceTypeOptical, 0), 0);
    i64 start = -1, length = -1;
    int audio = -1;
    ASSERT_EQ(cd.GetTrackInfo(0, &start, &length, &audio), 1);
    EXPECT_EQ(start, c.start);
    // The TOC has no lead-out, so the track would run to the end of the medium; it is held to 2^32
    // sectors. Starting at 1000 it gets 4,294,966,296.
    EXPECT_EQ(length, (i64{1} << 32) - c.start);
    i64 total = -1;
    EXPECT_EQ(cd.GetTotalBytes(&total), 1);
    EXPECT_EQ(total, c.total);
  }
}

// How capacity, length and the drive-geometry query combine into the geometry.
TEST_F(CdRomDeviceTest, Geometry) {
  using platform::DiskGeometry;
  // The capacity request gives the last block's address, so 359999 means 360000 sectors. The
  // fallback geometry has 64 x 32 = 2048 sectors per cylinder, and partial cylinders are dropped:
  // 360000 / 2048 gives 175, and 1000 sectors give 0. The drive's own geometry of 175 cylinders
  // holds 358400, the total used when the reported capacity does not fit it. The last expected
  // field is four for each 2048-byte sector.
  struct GeometryCase {
    const char* what;
    std::optional<uint32_t> lastBlock;
    std::optional<uint64_t> lengthBytes;
    std::optional<DiskGeometry> drive;
    bool scsiAddress;
    VolumeGeometry expected;
  } cases[] = {
      {"capacity inside the fallback geometry", 359999, std::nullopt, std::nullopt, true,
       {175, 64, 32, 2048, 360000, 4 * 360000}},
      {"no medium: all requests fail", std::nullopt, std::nullopt, std::nullopt, true, {0, 64, 32, 2048, 0, 0}},
      {"READ CAPACITY fails: the length stands in", std::nullopt, u64{300000} * 2048, std::nullopt, true,
       {146, 64, 32, 2048, 300000, 4 * 300000}},
      {"no SCSI address: no capacity, the length still counts", 359999, u64{1000} * 2048, std::nullopt, false,
       {0, 64, 32, 2048, 1000, 4000}},
      {"drive geometry; the length refines the capacity", 359999, u64{360100} * 2048,
       DiskGeometry{175, 11, 64, 32, 2048}, true, {175, 64, 32, 2048, 360100, 4 * 360100}},
      {"capacity outside the drive's geometry is ignored", 999999, std::nullopt,
       DiskGeometry{175, 11, 64, 32, 2048}, true, {175, 64, 32, 2048, 358400, 4 * 358400}},
      {"a zero-sized drive geometry", 99, std::nullopt, DiskGeometry{0, 11, 0, 0, 2048}, true,
       {0, 0, 0, 2048, 0, 0}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.what);
    Machine local;
    Disc disc;
    disc.lastBlock = c.lastBlock;
    disc.lengthBytes = c.lengthBytes;
    disc.driveGeometry = c.drive;
    disc.scsiAddressAnswers = c.scsiAddress;
    local.AddDrive(0, disc);
    KCdRomDevice cd;
    ASSERT_EQ(cd.Open(kDeviceTypeOptical, 0), 0);
    VolumeGeometry g{};
    ASSERT_EQ(cd.GetGeometry(&g), 0);
    EXPECT_EQ(GeometryFields(g), GeometryFields(c.expected));
    // The command is addressed with the SCSI address, so without one it is not sent at all. A
    // failed request is not repeated either, hence exactly one otherwise.
    EXPECT_EQ(local.CommandsWithOpcode(0x25).size(), c.scsiAddress ? 1u : 0u);
  }
}

// The description from the storage descriptor, including descriptors that lie.
TEST_F(CdRomDeviceTest, Description) {
  using scripted::MakeDescriptor;
  std::vector<uint8_t> unterminated = MakeDescriptor("VEND", "PROD", 1);
  unterminated.pop_back();  // the product text loses its NUL at the descriptor's end
  std::vector<uint8_t> oversized = MakeDescriptor("VEND", "PROD", 1);
  // The size field is the four bytes from offset 4, lowest first, so these make it 0xFFFFFFFF.
  oversized[4] = 0xFF;
  oversized[5] = 0xFF;
  oversized[6] = 0xFF;
  oversized[7] = 0xFF;  // size far beyond the reply
  std::vector<uint8_t> outside = MakeDescriptor("VEND", "PROD", 7);
  // Changes the low two bytes of the product offset to 0xFFF0, or 65520. The product is then left
  // out, but the blank after the vendor stays, which is why the expected text has two blanks.
  outside[16] = 0xF0;
  outside[17] = 0xFF;  // product offset beyond the descriptor's size
  std::vector<uint8_t> hugeOffset = MakeDescriptor("VEND", "PROD", 7);
  hugeOffset[12] = 0x10;
  hugeOffset[13] = 0x27;  // vendor offset 10000: inside the reply, outside the descriptor

  struct DescriptionCase {
    const char* what;
    std::vector<uint8_t> descriptor;
    const char* text;
  } cases[] = {
      {"USB with padded texts", MakeDescriptor("  ACME   ", "\tDVD-RW X9 \t", 7), "ACME DVD-RW X9 USB Device"},
      {"bus 3 has no suffix", MakeDescriptor("ACME", "DVD", 3), "ACME DVD"},
      {"no vendor: no leading blank", MakeDescriptor(nullptr, "DVD", 1), "DVD SCSI Device"},
      {"fibre", MakeDescriptor("A", "B", 6), "A B Firbre Device"},
      {"raid", MakeDescriptor("A", "B", 8), "A B RAID Device"},
      {"blank vendor gets no blank", MakeDescriptor("   ", "B", 0), "B"},
      {"text without its NUL ends at the descriptor's end", unterminated, "VEND PROD SCSI Device"},
      {"a size beyond the reply is bounded by it", oversized, "VEND PROD SCSI Device"},
      {"an offset past the descriptor is ignored", outside, "VEND  USB Device"},
      {"an offset outside the descriptor is ignored", hugeOffset, "PROD USB Device"},
  };
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    Machine local;
    Disc disc = scripted::DataDisc(100);
    disc.descriptor = c.descriptor;
    local.AddDrive(0, disc);
    KCdRomDevice cd;
    ASSERT_EQ(cd.Open(kDeviceTypeOptical, 0), 0);
    // The old text shows that a successful call replaces the string instead of adding to it.
    std::string text = "old";
    EXPECT_EQ(cd.GetDescription(&text), 0);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(CdRomDeviceTest, AFailingDescriptorQueryPassesItsError) {
  Disc disc = scripted::DataDisc(100);
  disc.descriptorError = 50;
  OpenDrive(disc);
  std::string text = "old";
  EXPECT_EQ(device.GetDescription(&text), 50);
  // On failure the caller's string is left as it was, so the return value has to be checked before
  // the text is used.
  EXPECT_EQ(text, "old");
}

}  // namespace
