// The records the FAT reader reads from bytes: boot sectors, directory entries, long
// names, time stamps, the candidate record, and the bit array.
#include <gtest/gtest.h>

#include <cstring>

#include "Kernel/Fat/DirSectorRecord.h"
#include "Kernel/Fat/FatBootSector.h"
#include "Kernel/Fat/FatDateTime.h"
#include "Kernel/Fat/FatDirEntry.h"
#include "Kernel/Fat/FatFsInfo.h"
#include "Kernel/Fat/FatLongName.h"
#include "Kernel/Fat/FatTestSupport.h"
#include "Kernel/Fat/KBitArray.h"

using namespace fat;
using namespace fattest;

namespace {

Bytes SectorWithTags(std::initializer_list<std::pair<u32, const char*>> tags) {
  Bytes b(512, 0);
  for (auto [at, text] : tags) std::memcpy(b.data() + at, text, 8);
  return b;
}

}  // namespace

// The tag at offset 54 is tried first, then FAT32 at 82, then NTFS at 3: FAT16 at 54 beats FAT32
// at 82 and gives 6, and FAT32 beats NTFS and gives 11. All eight characters must match at their
// own offset, and a sector of 511 bytes gives -1.
TEST(FatBootSector, TypeTagsAreTestedInOrder) {
  const struct {
    Bytes sector;
    int type;
  } cases[] = {
      {SectorWithTags({{54, "FAT12   "}}), 1},
      {SectorWithTags({{54, "FAT16   "}}), 6},
      {SectorWithTags({{82, "FAT32   "}}), 11},
      {SectorWithTags({{3, "NTFS    "}}), 7},
      {SectorWithTags({{54, "FAT16   "}, {82, "FAT32   "}}), 6},
      {SectorWithTags({{82, "FAT32   "}, {3, "NTFS    "}}), 11},
      {SectorWithTags({{82, "FAT32  X"}}), -1},
      {SectorWithTags({{54, "FAT32   "}}), -1},
      {Bytes(512, 0), -1},
      {Bytes(511, 0), -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(DetectFatType(cases[i].sector), cases[i].type) << i;
  }
}

TEST(FatBootSector, FieldsAreReadLittleEndian) {
  Fat32Params p;
  p.sectorsPerCluster = 8;
  p.reservedSectors = 0x1234;
  p.totalSectors32 = 0x01020304;
  p.sectorsPerFat32 = 0x0A0B0C0D;
  p.rootCluster = 0x11223344;
  FatBootSector boot;
  ASSERT_TRUE(ParseFatBootSector(Fat32BootSector(p), &boot));
  EXPECT_EQ(boot.bytesPerSector, 2048);
  EXPECT_EQ(boot.sectorsPerCluster, 8);
  EXPECT_EQ(boot.reservedSectors, 0x1234);
  EXPECT_EQ(boot.fatCount, 2);
  EXPECT_EQ(boot.TotalSectors(), 0x01020304u);
  EXPECT_EQ(boot.sectorsPerFat32, 0x0A0B0C0Du);
  EXPECT_EQ(boot.rootCluster, 0x11223344u);
  // A 16-bit total that is not zero takes precedence over the 32-bit one, which still holds
  // 0x01020304 here.
  p.totalSectors16 = 77;
  ASSERT_TRUE(ParseFatBootSector(Fat32BootSector(p), &boot));
  EXPECT_EQ(boot.TotalSectors(), 77u);
  EXPECT_FALSE(ParseFatBootSector(Bytes(100, 0), &boot));
}

TEST(FatFsInfoRecord, LaysOutTheFieldsAndRoundTrips) {
  FatFsInfo info;
  info.type = 11;
  info.sectorsPerCluster = 4;
  info.startSector = 0x0102030405060708ull;
  info.totalSectors = 70000;
  info.label = "ORVANE32";
  info.fileCount = 5;
  info.dotDirectoryCount = 6;
  info.score = 1070;
  info.rootStart = 0x11223344556677ABull;
  info.rootSectors = 4;
  info.sectorsPerFat = 140;
  info.fat1Start = 32;
  info.fat2Start = kNoSector;
  info.dataStart = 312;
  info.rootChildren = 3;
  info.highestClusterEnd = 900;
  u8 record[212];
  EncodeFatFsInfo(info, record);
  // Numbers are stored low byte first: byte 8 is the lowest of startSector, byte 164 that of
  // rootStart, and byte 208 holds 132, from 900 = 3 * 256 + 132.
  EXPECT_EQ(record[0], 212);
  EXPECT_EQ(record[2], 11);
  EXPECT_EQ(record[6], 4);
  EXPECT_EQ(record[8], 0x08);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 24)), "ORVANE32");
  EXPECT_EQ(record[164], 0xAB);
  EXPECT_EQ(record[188], 0xFF);
  EXPECT_EQ(record[208], 900 & 0xFF);

  // Encoding the decoded record again compares all 212 bytes, so a field lost on the way is found
  // even without a check of its own.
  FatFsInfo back;
  DecodeFatFsInfo(record, &back);
  u8 again[212];
  EncodeFatFsInfo(back, again);
  EXPECT_EQ(0, std::memcmp(record, again, 212));
  EXPECT_EQ(back.label, "ORVANE32");

  // The public description is the first 165 bytes, its last byte the lowest byte
  // of the root-directory start.
  FsInfo pub;
  ToPublicFsInfo(info, &pub);
  EXPECT_EQ(0, std::memcmp(&pub, record, sizeof(FsInfo)));
  EXPECT_EQ(pub.reserved, 0xAB);
}

TEST(FatFsInfoRecord, AStoredLabelWithoutNulIsCutAt127Characters) {
  u8 record[212];
  std::memset(record, 'x', sizeof(record));
  FatFsInfo info;
  DecodeFatFsInfo(record, &info);
  EXPECT_EQ(info.label.size(), 127u);
}

TEST(FatDirSectorRecord, IsNinePackedBytes) {
  u8 bytes[9];
  EncodeDirSectorRecord({1, 0x01020304, 0xA0B0C0D0}, bytes);
  const u8 expected[9] = {1, 4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0};
  EXPECT_EQ(0, std::memcmp(bytes, expected, 9));
  const DirSectorRecord back = DecodeDirSectorRecord(bytes);
  EXPECT_EQ(back.isDot, 1);
  EXPECT_EQ(back.sector, 0x01020304u);
  EXPECT_EQ(back.cluster, 0xA0B0C0D0u);
}

// Bits are bounded by the count given to Create, not by the bytes behind them: 17 bits take 3
// bytes, yet bit 17, which would fit in the third, is refused. A set bit is tested as non-zero,
// not as 1.
TEST(FatBitArray, KeepsBitsInBytesAndRefusesWhatIsOutside) {
  KBitArray bits;
  EXPECT_EQ(bits.Create(0), 0);
  EXPECT_EQ(bits.GetBit(0), 0);
  EXPECT_EQ(bits.SetBit(0, 1), 0);
  ASSERT_EQ(bits.Create(17), 1);
  EXPECT_EQ(bits.GetByteCount(), 3u);
  EXPECT_EQ(bits.SetBit(9, 1), 1);
  EXPECT_NE(bits.GetBit(9), 0);
  EXPECT_EQ(bits.GetBit(8), 0);
  EXPECT_EQ(bits.SetBit(16, 1), 1);
  EXPECT_EQ(bits.SetBit(17, 1), 0);
  EXPECT_EQ(bits.GetBit(17), 0);
  EXPECT_EQ(bits.GetBit(~u64{0}), 0);
  EXPECT_EQ(bits.SetBit(9, 0), 1);
  EXPECT_EQ(bits.GetBit(9), 0);
  // A second Create starts over with zeros; Create(0) changes nothing.
  ASSERT_EQ(bits.Create(64), 1);
  EXPECT_EQ(bits.GetBit(16), 0);
  bits.SetBit(63, 1);
  EXPECT_EQ(bits.Create(0), 0);
  EXPECT_NE(bits.GetBit(63), 0);
  bits.Free();
  EXPECT_EQ(bits.GetCount(), 0u);
}

// In the eight name bytes a space may be followed by spaces alone, so READ ME is refused, while
// the extension may hold one inside. A first byte of 0xE5 marks a deleted entry and passes; 0x05
// and 0xFF in that place do not.
TEST(FatDirEntryChecks, ShortNames) {
  const struct {
    // Eleven raw bytes, eight of name and three of extension. A literal is split after a hex
    // escape when the next letter is itself a hex digit, such as the E after 0xE5, since the
    // escape would swallow it.
    std::string name;
    bool valid;
  } cases[] = {
      {"README  TXT", true},  {"A       B  ", true},     {"\xE5" "EADME  TXT", true},
      {"READ ME TXT", false}, {"A B        ", false},    {"A*      TXT", false},
      {"A?      TXT", false}, {"A/      TXT", false},    {"A\\      TXT", false},
      {"A:      TXT", false}, {"A\"      TXT", false},   {"A|      TXT", false},
      {"A<      TXT", false}, {"A>      TXT", false},    {"\x05" "BC     TXT", false},
      {"\xFF" "BC     TXT", false}, {"ABC     T T", true},  // the extension may hold spaces
  };
  for (const auto& c : cases) {
    const Bytes e = ShortEntry(c.name, 0x20, 5, 10);
    EXPECT_EQ(IsValidShortName(FatDirEntry(e.data())), c.valid) << c.name;
  }
}

// Names of one or two dots are a directory's own entries and are refused, but three dots or a
// leading dot make an ordinary name. Null and the empty string are refused too.
TEST(FatDirEntryChecks, LongNames) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"Report 2024.doc", true}, {"...", true}, {".hidden", true}, {"Ünï", true},
      {"", false}, {".", false}, {"..", false}, {"a/b", false}, {"a\\b", false},
      {"a:b", false}, {"a*b", false}, {"a?b", false}, {"a|b", false}, {"a<b", false},
      {"a>b", false}, {"a\"b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidLongName(c.name), c.valid) << c.name;
  EXPECT_FALSE(IsValidLongName(nullptr));
}

TEST(FatDirEntryChecks, TimeStamps) {
  // A date packs years since 1980, month and day, a time packs hour, minute and two-second steps;
  // 40 << 9 is thus 2020. These four constants each put one field just outside its range.
  const u16 badMonth = (40 << 9) | (13 << 5) | 1;
  const u16 badDay = (40 << 9) | (5 << 5) | 0;
  const u16 badHour = (24 << 11);
  const u16 badMinute = (10 << 11) | (60 << 5);
  // A creation stamp with a zero date or a zero time is not judged, which is why a bad month
  // passes beside a time of 0. A long-name part (0x0F) skips the test because it holds name
  // characters where the stamps would be.
  const struct {
    u16 cd, ct, wd, wt;
    u8 attributes;
    bool valid;
  } cases[] = {
      {kDate, kTime, kDate, kTime, 0x20, true},
      {0, kTime, kDate, kTime, 0x20, true},          // no creation date
      {badMonth, 0, kDate, kTime, 0x20, true},       // no creation time
      {badMonth, kTime, kDate, kTime, 0x20, false},
      {kDate, badHour, kDate, kTime, 0x20, false},
      {kDate, kTime, badDay, kTime, 0x20, false},
      {kDate, kTime, badMonth, kTime, 0x20, false},
      {kDate, kTime, kDate, badHour, 0x20, false},
      {kDate, kTime, kDate, badMinute, 0x20, false},
      {kDate, kTime, kDate, kTime, 0x60, false},     // reserved attribute
      {0, 0, 0, 0, 0x0F, true},                      // a long-name part
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    Bytes e = ShortEntry("FILE    TXT", c.attributes, 5, 10, c.wd, c.wt);
    // ShortEntry takes the write stamp; the creation time at offset 14 and date at 16 are patched
    // in here, low byte first.
    e[14] = static_cast<u8>(c.ct);
    e[15] = static_cast<u8>(c.ct >> 8);
    e[16] = static_cast<u8>(c.cd);
    e[17] = static_cast<u8>(c.cd >> 8);
    EXPECT_EQ(IsValidDirEntryTime(FatDirEntry(e.data())), c.valid) << i;
  }
}

TEST(FatDirEntryChecks, Entries) {
  // The listing knows the geometry, so a cluster must be below the 500 table entries and a size
  // below the data area: 199 - 100 + 1 = 100 sectors or 204800 bytes, of which 204799 passes and
  // 204800 does not. The scan has no such figures and bounds clusters by the volume's 1000
  // sectors, with no size test.
  DirEntryLimits scan;  // the sector pass: no geometry
  scan.volumeSectors = 1000;
  scan.bytesPerSector = 2048;
  DirEntryLimits listing = scan;
  listing.fatEntryCount = 500;
  listing.dataStart = 100;
  listing.endSector = 199;  // 100 sectors of data

  Bytes lfn = LongNameParts(u"Name")[0];
  Bytes lfnLowCluster = lfn;
  lfnLowCluster[26] = 1;
  Bytes lfnSequence0 = lfn;
  // 0x40 flags a name's last part and the low bits number it, so the number left here is 0.
  lfnSequence0[0] = 0x40;
  Bytes lfnSequence23 = lfn;
  lfnSequence23[0] = 23;
  Bytes lfnSequence22 = lfn;
  lfnSequence22[0] = 0x40 | 22;
  Bytes lfnDeleted = lfn;
  // The deletion mark 0xE5 overwrites the sequence number, so a deleted part cannot be held to the
  // range 1 to 22.
  lfnDeleted[0] = 0xE5;
  // Write and creation stamps are both cleared. An entry like this is refused as a file, while a
  // volume label may come without any time.
  Bytes noTime = ShortEntry("FILE    TXT", 0x20, 5, 10, 0, 0);
  noTime[14] = noTime[15] = noTime[16] = noTime[17] = 0;
  Bytes label = ShortEntry("LABEL      ", 0x08, 0, 0, 0, 0);
  label[14] = label[15] = label[16] = label[17] = 0;
  Bytes allSame(32, 'A');

  const struct {
    const char* what;
    Bytes entry;
    const DirEntryLimits* limits;
    bool valid;
  } cases[] = {
      {"plain file", ShortEntry("FILE    TXT", 0x20, 5, 10), &listing, true},
      {"long-name part", lfn, &listing, true},
      {"part with a cluster", lfnLowCluster, &listing, false},
      {"part numbered 0", lfnSequence0, &listing, false},
      {"part numbered 23", lfnSequence23, &listing, false},
      {"part numbered 22, last", lfnSequence22, &listing, true},
      {"deleted part", lfnDeleted, &listing, true},
      {"cluster at the count", ShortEntry("FILE    TXT", 0x20, 500, 10), &listing, false},
      {"cluster below the count", ShortEntry("FILE    TXT", 0x20, 499, 10), &listing, true},
      {"no count: cluster at the volume's end", ShortEntry("FILE    TXT", 0x20, 1000, 10), &scan, false},
      {"no count: cluster below it", ShortEntry("FILE    TXT", 0x20, 999, 10), &scan, true},
      {"data below cluster 2", ShortEntry("FILE    TXT", 0x20, 1, 10), &listing, false},
      {"empty file at cluster 0", ShortEntry("FILE    TXT", 0x20, 0, 0), &listing, true},
      {"bad short name", ShortEntry("FI*E    TXT", 0x20, 5, 10), &listing, false},
      {"reserved attribute", ShortEntry("FILE    TXT", 0x40, 5, 10), &listing, false},
      {"larger than the data area", ShortEntry("FILE    TXT", 0x20, 5, 100 * 2048), &listing, false},
      {"just fits the data area", ShortEntry("FILE    TXT", 0x20, 5, 100 * 2048 - 1), &listing, true},
      {"no size test without geometry", ShortEntry("FILE    TXT", 0x20, 5, 0xFFFFFFFF), &scan, true},
      {"no time stamp at all", noTime, &listing, false},
      {"label without time stamp", label, &listing, true},
      {"32 equal bytes", allSame, &scan, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidDirEntry(FatDirEntry(c.entry.data()), *c.limits), c.valid) << c.what;
  }
}

// Each half ends at its first space, so the extension B C becomes B, and the dot is left out when
// the extension is empty. Deletion destroys the first character, and an underscore stands in for
// it.
TEST(FatDirEntryChecks, ShortNamesAreFormedAs83) {
  const struct {
    std::string bytes;
    const char* name;
  } cases[] = {
      {"README  TXT", "README.TXT"}, {"NOEXT      ", "NOEXT"}, {"ABCDEFGHIJK", "ABCDEFGH.IJK"},
      {"\xE5" "EADME  TXT", "_EADME.TXT"}, {"A       B C", "A.B"},
  };
  for (const auto& c : cases) {
    const Bytes e = ShortEntry(c.bytes, 0x20, 5, 10);
    EXPECT_EQ(ShortEntryName(FatDirEntry(e.data())), c.name);
  }
}

TEST(FatLongNames, PartsMetBeforeTheShortEntryGiveTheNameInWrittenOrder) {
  const std::u16string name = u"A long name that takes three parts";  // 34 characters
  // A part holds 13 characters, so 34 take three parts: 13, 13 and 8.
  const std::vector<Bytes> parts = LongNameParts(name);
  ASSERT_EQ(parts.size(), 3u);
  FatLongNameState state;
  for (const Bytes& p : parts) state.AddPart(FatDirEntry(p.data()));
  EXPECT_EQ(state.partCount, 3);
  EXPECT_EQ(state.GatheredName(), "A long name that takes three parts");

  // The same parts deleted give the same name: only their order counts.
  FatLongNameState deleted;
  for (const Bytes& p : LongNameParts(name, true)) deleted.AddPart(FatDirEntry(p.data()));
  EXPECT_EQ(deleted.GatheredName(), "A long name that takes three parts");
}

TEST(FatLongNames, APartWhoseDeletedStateDiffersStartsOver) {
  FatLongNameState state;
  for (const Bytes& p : LongNameParts(u"Old deleted name here", true)) state.AddPart(FatDirEntry(p.data()));
  const Bytes fresh = LongNameParts(u"New")[0];
  state.AddPart(FatDirEntry(fresh.data()));
  // The 21 old characters came in two parts; both are dropped, as a live part cannot belong to a
  // deleted name.
  EXPECT_EQ(state.partCount, 1);
  EXPECT_EQ(state.GatheredName(), "New");
}

TEST(FatLongNames, TheTwentyFirstPartStartsOver) {
  FatLongNameState state;
  // Not marked as a name's last part, which would start over by itself.
  Bytes part = LongNameParts(u"abcdefghijklm")[0];
  part[0] = 1;
  // The same part, numbered 1, is added twenty times, so AddPart counts parts and does not ask
  // that their numbers run on. Twenty parts of 13 characters give 260.
  for (int i = 0; i < 20; ++i) state.AddPart(FatDirEntry(part.data()));
  EXPECT_EQ(state.partCount, 20);
  EXPECT_EQ(state.GatheredName().size(), 260u);
  const Bytes last = LongNameParts(u"Z")[0];
  state.AddPart(FatDirEntry(last.data()));
  EXPECT_EQ(state.partCount, 1);
  EXPECT_EQ(state.GatheredName(), "Z");
}

TEST(FatLongNames, ConversionToUtf8) {
  std::string out;
  // D83D and DE00 form the surrogate pair for U+1F600, four bytes in UTF-8. The count of 5
  // includes the closing zero, which ends the name and is not put out.
  const char16_t pair[] = {u'a', 0xD83D, 0xDE00, u'b', 0};
  EXPECT_TRUE(Ucs2ToUtf8(pair, 5, 519, &out));
  EXPECT_EQ(out, "a\xF0\x9F\x98\x80" "b");
  // Half a pair has no UTF-8 form, so each one becomes an underscore. No zero follows here; the
  // count ends the input.
  const char16_t lone[] = {u'a', 0xDC00, u'b', 0xD800};
  EXPECT_TRUE(Ucs2ToUtf8(lone, 4, 519, &out));
  EXPECT_EQ(out, "a_b_");
  const char16_t umlaut[] = {0x00DC, 0x20AC, 0};
  EXPECT_TRUE(Ucs2ToUtf8(umlaut, 3, 519, &out));
  EXPECT_EQ(out, "\xC3\x9C\xE2\x82\xAC");
  // 260 characters of three bytes each do not fit 519 bytes: no name at all.
  std::u16string wide(260, char16_t{0x4E2D});
  EXPECT_FALSE(Ucs2ToUtf8(wide.data(), wide.size(), 519, &out));
  EXPECT_TRUE(out.empty());
  // 173 * 3 = 519 bytes fill the limit exactly and still pass.
  EXPECT_TRUE(Ucs2ToUtf8(wide.data(), 173, 519, &out));
  EXPECT_EQ(out.size(), 519u);
}

TEST(FatDateTime, DosStampsBecomeFileTimes) {
  u64 t = 0;
  // 1980-01-01 00:00:00 is 11,960,006,400 seconds after 1601-01-01.
  ASSERT_EQ(DosDateTimeToFileTime((0 << 9) | (1 << 5) | 1, 0, &t), 1);
  EXPECT_EQ(t, 119600064000000000ull);
  // 2020-06-15 12:30:10 UTC is 1,592,224,210 seconds after 1970.
  ASSERT_EQ(DosDateTimeToFileTime(kDate, kTime, &t), 1);
  // File times count 100-nanosecond steps from 1601, hence the seconds between 1601 and 1970 and
  // the factor of ten million.
  EXPECT_EQ(t, (1592224210ull + 11644473600ull) * 10000000ull);
  ASSERT_EQ(DosDateTimeToFileTime((4 << 9) | (2 << 5) | 29, 0, &t), 1);  // 1984-02-29
  const struct {
    // Seconds are stored in steps of two, so the 30 in the last case would mean second 60.
    u16 date, time;
  } bad[] = {
      {(1 << 9) | (2 << 5) | 29, 0},  // 1981-02-29
      {(0 << 9) | (0 << 5) | 1, 0},   {(0 << 9) | (13 << 5) | 1, 0}, {(0 << 9) | (4 << 5) | 31, 0},
      {(0 << 9) | (1 << 5) | 0, 0},   {(0 << 9) | (1 << 5) | 1, 24 << 11},
      {(0 << 9) | (1 << 5) | 1, 60 << 5}, {(0 << 9) | (1 << 5) | 1, 30},
  };
  for (const auto& b : bad) {
    EXPECT_EQ(DosDateTimeToFileTime(b.date, b.time, &t), 0) << b.date << " " << b.time;
    // The 1984 value was still in t when the loop began, so this shows that a refused stamp clears
    // it.
    EXPECT_EQ(t, 0u);
  }
}
