// Records of ISO9660 parsed from hand-built bytes: what is accepted, what is refused,
// and that no record is read past its span.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Kernel/Iso/IsoRecords.h"
#include "Kernel/Iso/IsoTestImages.h"

namespace {

using isotest::PutBoth32;

// Two builders lay out a sound volume descriptor and a sound directory record, and the tests place
// them in a 2048-byte sector or change a few bytes, so that a different answer has one known
// cause. Path table records are written out as literal bytes instead. The parsers answer in
// different ways: a descriptor gives 1 or 0, a path table record gives the step to the next record
// or 0, and a directory record gives a kind of result. Both-endian fields that disagree are
// reported by a flag and do not refuse the record.
std::vector<u8> Descriptor(u8 type, const char* escapes, u8 flags) {
  std::vector<u8> sector(2048, 0);
  sector[0] = type;
  std::memcpy(&sector[1], "CD001", 5);
  sector[6] = 1;
  sector[7] = flags;
  // Copies at most four bytes, the terminating zero included when it fits, so a three-character
  // sequence also writes the zero after it.
  std::memcpy(&sector[88], escapes, std::strlen(escapes) + 1 > 4 ? 4 : std::strlen(escapes) + 1);
  PutBoth32(&sector[132], 10);
  sector[140] = 19;
  return sector;
}

// A directory record of the given length with an identifier, as writers lay it out.
std::vector<u8> Record(u32 extent, u32 size, u8 flags, const std::string& id, u8 length = 0) {
  // The record is padded to an even length: "A" gives 33 + 1 = 34 bytes, "README.TXT;1" gives 33 +
  // 12 + 1 = 46.
  const u8 natural = static_cast<u8>(33 + id.size() + ((id.size() & 1) == 0 ? 1 : 0));
  std::vector<u8> bytes(length ? length : natural, 0);
  bytes[0] = static_cast<u8>(bytes.size());
  PutBoth32(&bytes[2], extent);
  PutBoth32(&bytes[10], size);
  const u8 date[7] = {124, 5, 6, 7, 8, 9, 0};
  std::memcpy(&bytes[18], date, 7);
  bytes[25] = flags;
  // Holds the identifier's full length even when a given record length leaves no room for it.
  bytes[32] = static_cast<u8>(id.size());
  std::memcpy(&bytes[33], id.data(), std::min(id.size(), bytes.size() - 33));
  return bytes;
}

TEST(IsoVolumeDescriptor, ReadsTheFieldsItUses) {
  auto sector = Descriptor(1, "", 0);
  std::memcpy(&sector[40], "MY VOLUME", 9);
  IsoVolumeDescriptor d;
  ASSERT_EQ(IsoVolumeDescriptor::Parse(sector, &d), 1);
  EXPECT_EQ(d.type, 1);
  EXPECT_EQ(d.pathTableSize, 10u);
  EXPECT_EQ(d.pathTableLocation, 19u);
  EXPECT_EQ(std::string(d.volumeId.begin(), d.volumeId.begin() + 9), "MY VOLUME");
  EXPECT_FALSE(d.bothEndianMismatch);

  // The field's big-endian half is bytes 136 to 139, so this changes its lowest byte and leaves
  // the little-endian half at 132 alone.
  sector[139] = 0x7F;  // the big-endian copy of the path table size no longer agrees
  ASSERT_EQ(IsoVolumeDescriptor::Parse(sector, &d), 1);
  EXPECT_TRUE(d.bothEndianMismatch);
  EXPECT_EQ(d.pathTableSize, 10u) << "the little-endian copy is the value";
}

TEST(IsoVolumeDescriptor, RefusesSectorsWithoutTheStandardIdOrTooShort) {
  auto sector = Descriptor(1, "", 0);
  IsoVolumeDescriptor d;
  // Turns "CD001" into "CDX01"; all else in the sector stays sound.
  sector[3] = 'X';
  EXPECT_EQ(IsoVolumeDescriptor::Parse(sector, &d), 0);
  auto shortSector = Descriptor(1, "", 0);
  // One byte short of a sector, with the standard identifier intact, so only the length can be the
  // cause of the refusal.
  shortSector.resize(2047);
  EXPECT_EQ(IsoVolumeDescriptor::Parse(shortSector, &d), 0);
}

TEST(IsoVolumeDescriptor, RecognisesOnlyRegisteredJolietEscapes) {
  const struct {
    u8 type;
    std::vector<u8> escapes;
    u8 flags;
    bool joliet;
  } cases[] = {
      {2, {'%', '/', '@', 0}, 0, true},
      {2, {'%', '/', 'C', 0}, 0, true},
      {2, {'%', '/', 'E', 0}, 0, true},
      {2, {'%', '/', 'E', 'x'}, 0, false},  // followed by a nonzero byte
      {2, {'%', '/', 'E', 0}, 1, false},    // escape sequences not registered
      {2, {'%', '/', 'F', 0}, 0, false},
      {1, {'%', '/', 'E', 0}, 0, false},    // a primary descriptor is never Joliet
  };
  for (const auto& c : cases) {
    auto sector = Descriptor(c.type, "", c.flags);
    // Four raw bytes go in here, so each row sets the byte after the sequence itself and must hold
    // at least four.
    std::memcpy(&sector[88], c.escapes.data(), 4);
    IsoVolumeDescriptor d;
    // Each row parses, whatever its escapes; only the Joliet answer differs.
    ASSERT_EQ(IsoVolumeDescriptor::Parse(sector, &d), 1);
    EXPECT_EQ(d.IsJoliet(), c.joliet) << int(c.type) << " " << c.escapes[2] << " " << int(c.escapes[3]) << " "
                                      << int(c.flags);
  }
}

TEST(IsoPathTableRecord, TakesPaddingAfterOddIdentifiersAndRefusesWhatDoesNotFit) {
  // root (L=1), then "AB" (L=2), then "ABC" (L=3, padded)
  const std::vector<u8> table = {1, 0, 20, 0, 0, 0, 1, 0, 0,   0,   2,   0,   21,  0,  0,
                                 0, 1, 0, 'A', 'B', 3, 0, 22, 0, 0, 0, 2, 0, 'A', 'B', 'C', 0};
  IsoPathTableRecord r;
  std::span<const u8> bytes(table);
  ASSERT_EQ(IsoPathTableRecord::Parse(bytes, &r), 10u);
  EXPECT_EQ(r.extent, 20u);
  EXPECT_EQ(r.parentNumber, 1);
  // The result of one parse is where the next record starts: 10, then 10 + 10 = 20.
  ASSERT_EQ(IsoPathTableRecord::Parse(bytes.subspan(10), &r), 10u);
  EXPECT_EQ(std::string(r.identifier.begin(), r.identifier.end()), "AB");
  ASSERT_EQ(IsoPathTableRecord::Parse(bytes.subspan(20), &r), 12u);
  // Parents are numbered from 1 in table order, so 2 is "AB".
  EXPECT_EQ(r.parentNumber, 2);
  EXPECT_EQ(std::string(r.identifier.begin(), r.identifier.end()), "ABC");
  // The same record without its padding byte at the table's end still reads.
  EXPECT_EQ(IsoPathTableRecord::Parse(bytes.subspan(20, 11), &r), 12u);
  // An identifier running past the end does not.
  EXPECT_EQ(IsoPathTableRecord::Parse(bytes.subspan(20, 10), &r), 0u);
  // Seven bytes cannot hold the eight that precede the identifier.
  EXPECT_EQ(IsoPathTableRecord::Parse(bytes.subspan(0, 7), &r), 0u);
}

TEST(IsoDirectoryRecord, ParsesASoundRecord) {
  std::vector<u8> sector(2048, 0);
  auto rec = Record(40, 5000, 0, "README.TXT;1");
  // A nonzero offset shows that fields are read relative to the record and not to the sector's
  // start.
  std::memcpy(sector.data() + 100, rec.data(), rec.size());
  IsoDirectoryRecord r;
  ASSERT_EQ(IsoDirectoryRecord::Parse(sector, 100, &r), IsoDirectoryRecord::kRecord);
  EXPECT_EQ(r.length, rec.size());
  EXPECT_EQ(r.extent, 40u);
  EXPECT_EQ(r.dataLength, 5000u);
  EXPECT_FALSE(r.IsDirectory());
  EXPECT_EQ(r.date.yearsSince1900, 124);
  EXPECT_EQ(r.date.second, 9);
  EXPECT_EQ(std::string(r.identifier.begin(), r.identifier.end()), "README.TXT;1");
}

TEST(IsoDirectoryRecord, BoundsEveryLengthByItsSector) {
  const struct {
    const char* what;
    std::vector<u8> record;
    u32 offset;
    IsoDirectoryRecord::ParseResult expected;
  } cases[] = {
      {"length 0 ends the sector", {0}, 0, IsoDirectoryRecord::kEnd},
      {"shorter than the fixed part", Record(1, 1, 0, "A", 33), 0, IsoDirectoryRecord::kBroken},
      {"crosses the sector end", Record(1, 1, 0, "LONGNAME.TXT"), 2048 - 30, IsoDirectoryRecord::kBroken},
      {"ends exactly at the sector end", Record(1, 1, 0, "A"), 2048 - 34, IsoDirectoryRecord::kRecord},
      {"identifier longer than the record", [] {
         // The record is 38 bytes long and fits its sector, so only the identifier is at fault.
         // That gives kBadRecord, where an unusable record length gives kBroken.
         auto r = Record(1, 1, 0, "ABCD");
         r[32] = 200;
         return r;
       }(), 0, IsoDirectoryRecord::kBadRecord},
      {"empty identifier", [] {
         auto r = Record(1, 1, 0, "A");
         r[32] = 0;
         return r;
       }(), 0, IsoDirectoryRecord::kBadRecord},
  };
  for (const auto& c : cases) {
    std::vector<u8> sector(2048, 0);
    // Only the part inside the sector is copied. The 46-byte record at 2018 would end at 2064, so
    // 30 bytes go in, while the 34-byte one at 2014 ends at exactly 2048.
    std::memcpy(sector.data() + c.offset, c.record.data(), std::min<size_t>(c.record.size(), 2048 - c.offset));
    if (c.offset + c.record.size() > 2048) sector[c.offset] = c.record[0];
    IsoDirectoryRecord r;
    EXPECT_EQ(IsoDirectoryRecord::Parse(sector, c.offset, &r), c.expected) << c.what;
  }
  IsoDirectoryRecord r;
  std::vector<u8> sector(2048, 0);
  // An offset at or past the sector's end counts as the end of the records, not as a broken one.
  EXPECT_EQ(IsoDirectoryRecord::Parse(sector, 2048, &r), IsoDirectoryRecord::kEnd);
  EXPECT_EQ(IsoDirectoryRecord::Parse(sector, 5000, &r), IsoDirectoryRecord::kEnd);
}

TEST(IsoDirectoryRecord, FlagsDisagreeingBothEndianHalves) {
  std::vector<u8> sector(2048, 0);
  auto rec = Record(40, 5000, 2, "SUB");
  rec[9] = 0x55;  // last byte of the big-endian extent
  std::memcpy(sector.data(), rec.data(), rec.size());
  IsoDirectoryRecord r;
  ASSERT_EQ(IsoDirectoryRecord::Parse(sector, 0, &r), IsoDirectoryRecord::kRecord);
  // The record is still accepted, with the little-endian extent as its value.
  EXPECT_TRUE(r.bothEndianMismatch);
  EXPECT_EQ(r.extent, 40u);
  EXPECT_TRUE(r.IsDirectory());
}

}  // namespace
