/*
 * Runs KCdVolume against a scripted machine and checks it from both sides: the results and bytes a
 * caller gets, and the commands that reached the drive. A test sets up the machine first, then
 * opens the volume on a record whose number picks the drive, and may decode the recorded commands
 * afterwards. The machine is declared before the volume, so it is destroyed later and still stands
 * when the volume lets go of its device. The device registry is not made by the tests, so those
 * that count its entries compare with a count taken at their start.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Kernel/Engine/EngineObjects.h"
#include "platform/Win32Error.h"
#include "Kernel/Device/DeviceRegistry.h"
#include "Kernel/Volume/CdVolume.h"
#include "Kernel/support/EmulatedDrive.h"
#include "Kernel/support/GeometryFields.h"
#include "Kernel/support/ScriptedDrive.h"

namespace {

using scripted::Disc;
using scripted::Machine;

// The sector count here is the record's own and need not match the disc in the drive; the geometry
// test relies on the two differing.
DeviceRecord OpticalRecord(int number, u64 startSector = 0, u64 sectors = 1000) {
  DeviceRecord record = testsupport::OpticalDriveRecord(sectors, number);
  record.regions[0].startSector = startSector;
  record.drive = "E:";
  return record;
}

struct Read {
  uint32_t lba;
  uint32_t count;
};

std::vector<Read> ReadsSent(Machine& machine, uint8_t opcode) {
  std::vector<Read> reads;
  for (const auto& c : machine.CommandsWithOpcode(opcode)) {
    // Both fields are stored high byte first: the start in bytes 2-5, the count in bytes 7-8. READ
    // CD (0xBE) has a further high count byte at 6, which is left out, so counts decode rightly
    // only below 65536.
    reads.push_back({(uint32_t{c.cdb[2]} << 24) | (uint32_t{c.cdb[3]} << 16) | (uint32_t{c.cdb[4]} << 8) | c.cdb[5],
                     (uint32_t{c.cdb[7]} << 8) | c.cdb[8]});
  }
  return reads;
}

TEST(CdVolume, ReadsInPiecesOf32Sectors) {
  Machine machine;
  machine.AddDrive(0, scripted::DataDisc(1000));
  KCdVolume volume;
  DeviceRecord record = OpticalRecord(0);
  ASSERT_EQ(volume.Open(&record, 0), 1);

  std::vector<uint8_t> buffer(70 * 2048);
  ASSERT_EQ(volume.ReadSectors(0, buffer.data(), 70), 0);
  auto reads = ReadsSent(machine, 0x28);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].lba, 0u);
  EXPECT_EQ(reads[0].count, 32u);
  EXPECT_EQ(reads[1].lba, 32u);
  EXPECT_EQ(reads[1].count, 32u);
  EXPECT_EQ(reads[2].lba, 64u);
  EXPECT_EQ(reads[2].count, 6u);
  EXPECT_EQ(buffer, scripted::SectorBytes(0, 70, false));
}

// A damaged middle piece is trimmed: read forward from its start to the first failure,
// then backward from its end to the next; only the sectors between are zeros.
TEST(CdVolume, AFailedPieceIsTrimmedFromBothEdges) {
  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "user data");
    Machine machine;
    Disc disc = scripted::DataDisc(1000);
    disc.badSectors = {40, 41};
    machine.AddDrive(0, disc);
    KCdVolume volume;
    DeviceRecord record = OpticalRecord(0);
    ASSERT_EQ(volume.Open(&record, 0), 1);

    const size_t size = raw ? 2352 : 2048;
    // The 0x77 fill shows that the volume itself writes the zeros of lost sectors; a buffer of
    // zeros would pass even if they were left untouched.
    std::vector<uint8_t> buffer(70 * size, 0x77);
    int result = raw ? volume.ReadRawSectors(0, buffer.data(), 70) : volume.ReadSectors(0, buffer.data(), 70);
    EXPECT_EQ(result, 0);
    std::vector<uint8_t> expected = scripted::SectorBytes(0, 70, raw);
    std::fill(expected.begin() + 40 * size, expected.begin() + 42 * size, 0);
    EXPECT_EQ(buffer, expected);

    // The piece 32-63, then 32-40 forward, then 63 down to 41, then the last piece.
    std::vector<std::pair<uint32_t, uint32_t>> sent, expectedSent{{0, 32}, {32, 32}};
    for (const Read& read : ReadsSent(machine, raw ? 0xBE : 0x28)) sent.emplace_back(read.lba, read.count);
    // Each walk includes the sector that stops it, so 40 ends this one and 41 the backward one.
    // Sector 41 is therefore asked for only from behind.
    for (uint32_t s = 32; s <= 40; ++s) expectedSent.emplace_back(s, 1);
    for (uint32_t s = 63; s >= 41; --s) expectedSent.emplace_back(s, 1);
    expectedSent.emplace_back(64, 6);
    EXPECT_EQ(sent, expectedSent);
    // The three failures are the whole piece 32-63, sector 40 and sector 41.
    EXPECT_EQ(volume.GetReadCounts().failed, 3u);
  }
}

TEST(CdVolume, AFailedSingleSectorIsZeroedWithoutAnotherRead) {
  Machine machine;
  Disc disc = scripted::DataDisc(1000);
  disc.badSectors = {7};
  machine.AddDrive(0, disc);
  KCdVolume volume;
  DeviceRecord record = OpticalRecord(0);
  ASSERT_EQ(volume.Open(&record, 0), 1);
  std::vector<uint8_t> buffer(2048, 0x77);
  EXPECT_EQ(volume.ReadSectors(7, buffer.data(), 1), 0);
  EXPECT_EQ(buffer, std::vector<uint8_t>(2048, 0));
  // For a request of one sector the piece and the sector are the same, so trimming would only
  // repeat the command that just failed.
  EXPECT_EQ(ReadsSent(machine, 0x28).size(), 1u);
}

TEST(CdVolume, SectorsAreOffsetByTheRegionStart) {
  Machine machine;
  machine.AddDrive(0, scripted::DataDisc(1000));
  KCdVolume volume;
  DeviceRecord record = OpticalRecord(0, 100);
  ASSERT_EQ(volume.Open(&record, 0), 1);
  // Sized for the raw read; the 2048 bytes of the cooked read fit in it too.
  std::vector<uint8_t> buffer(2352);
  ASSERT_EQ(volume.ReadSectors(5, buffer.data(), 1), 0);
  ASSERT_EQ(volume.ReadRawSectors(6, buffer.data(), 1), 0);
  EXPECT_EQ(ReadsSent(machine, 0x28)[0].lba, 105u);
  EXPECT_EQ(ReadsSent(machine, 0xBE)[0].lba, 106u);
  // Track queries are the table of contents' own numbers, not offset.
  i64 start = -1, length = -1;
  int audio = -1;
  ASSERT_EQ(volume.GetTrackInfo(0, &start, &length, &audio), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 1000);
}

TEST(CdVolume, Geometry) {
  using platform::DiskGeometry;
  // The first expected number is the record's sectors divided by the second and third, rounded
  // down: 359000 / (64 * 32) = 175, 160650 / (255 * 63) = 10 and 1000 / (64 * 32) = 0. The fifth
  // is the record's sector count as it stands.
  struct GeometryCase {
    const char* what;
    std::optional<DiskGeometry> drive;
    u64 recordSectors;
    VolumeGeometry expected;
  } cases[] = {
      {"optical geometry keeps 2048 bytes and the device's 512-byte units", std::nullopt, 359000,
       {175, 64, 32, 2048, 359000, 4 * 360000}},
      // The device's own total is 0 here: nothing of 175 x 0 x 32 matches the capacity.
      {"zero tracks per cylinder", DiskGeometry{175, 11, 0, 32, 2048}, 160650,
       {10, 255, 63, 2048, 160650, 0}},
      {"a sector size other than 2048 reads as 512", DiskGeometry{175, 11, 64, 32, 512}, 1000,
       {0, 64, 32, 512, 1000, 1000}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.what);
    Machine machine;
    // The disc keeps 360000 sectors in every case, so a total taken from it can be told from the
    // record's: the first case expects 359000 from the record and 4 * 360000 from the disc, four
    // 512-byte units to a sector.
    Disc disc = scripted::DataDisc(360000);
    disc.driveGeometry = c.drive;
    machine.AddDrive(0, disc);
    KCdVolume volume;
    DeviceRecord record = OpticalRecord(0, 0, c.recordSectors);
    ASSERT_EQ(volume.Open(&record, 0), 1);
    VolumeGeometry g{};
    ASSERT_EQ(volume.GetGeometry(&g), 0);
    EXPECT_EQ(GeometryFields(g), GeometryFields(c.expected));
  }
}

TEST(CdVolume, AVolumeWhoseOpenFailedAnswersWithoutADevice) {
  Machine machine;
  machine.SetOpenError(3, 5);
  KDeviceRegistry& registry = EngineObjects::DeviceRegistry();
  int before = registry.GetCount();
  KCdVolume volume;
  DeviceRecord record = OpticalRecord(3);
  // The index passed here differs from the drive number 3, so the later GetIndex check cannot pass
  // by returning the wrong one.
  EXPECT_EQ(volume.Open(&record, 4), 0);
  EXPECT_EQ(registry.GetCount(), before);

  std::vector<uint8_t> buffer(2352);
  VolumeGeometry geometry;
  std::string text;
  int type = 0;
  i64 value = -1;
  EXPECT_EQ(volume.ReadSectors(0, buffer.data(), 1), platform::kErrorFunctionFailed);
  EXPECT_EQ(volume.ReadRawSectors(0, buffer.data(), 1), platform::kErrorFunctionFailed);
  EXPECT_EQ(volume.GetDeviceType(&type), platform::kErrorFunctionFailed);
  EXPECT_EQ(volume.GetGeometry(&geometry), platform::kErrorFunctionFailed);
  EXPECT_EQ(volume.GetDescription(&text), platform::kErrorFunctionFailed);
  EXPECT_EQ(volume.Reserved6(), 0);
  EXPECT_EQ(volume.GetTrackCount(), 0);
  // Zero means failure here, as it does for Open, whereas for ReadSectors, GetGeometry and
  // GetVolumeType zero is success.
  EXPECT_EQ(volume.GetTrackInfo(0, &value, &value, &type), 0);
  EXPECT_EQ(volume.GetTotalBytes(&value), 0);
  // What needs no device still answers.
  EXPECT_EQ(volume.GetIndex(), 4);
  EXPECT_EQ(volume.GetVolumeType(&type), 0);
  EXPECT_EQ(type, 256);
  EXPECT_EQ(volume.GetName(&text), 0);
  EXPECT_EQ(text, "E:");
}

TEST(CdVolume, DeletingAVolumeClosesAndDestroysItsDevice) {
  Machine machine;
  machine.AddDrive(0, scripted::DataDisc(100));
  KDeviceRegistry& registry = EngineObjects::DeviceRegistry();
  int before = registry.GetCount();
  {
    // The inner block ends the volume's life while the machine and registry can still be examined.
    KCdVolume volume;
    DeviceRecord record = OpticalRecord(0);
    ASSERT_EQ(volume.Open(&record, 0), 1);
    EXPECT_EQ(registry.GetCount(), before + 1);
    EXPECT_EQ(machine.LiveHandles(), 1);
    int type = 0;
    EXPECT_EQ(volume.GetDeviceType(&type), 0);
    EXPECT_EQ(type, 4);
  }
  EXPECT_EQ(registry.GetCount(), before);
  EXPECT_EQ(machine.LiveHandles(), 0);
}

}  // namespace
