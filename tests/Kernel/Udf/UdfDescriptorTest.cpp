// The parsers of the UDF structures over hand-built descriptors: what they accept,
// and that every length a descriptor claims is held to the bytes that hold it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfFid.h"
#include "Kernel/Udf/UdfFileEntry.h"
#include "Kernel/Udf/UdfTag.h"
#include "Kernel/Udf/UdfTestSupport.h"
#include "Kernel/Udf/UdfText.h"
#include "Kernel/Udf/UdfTime.h"
#include "Kernel/Udf/UdfVat.h"

namespace {

using namespace udf;

void Put16(std::vector<u8>* b, size_t at, u16 v) {
  (*b)[at] = u8(v);
  (*b)[at + 1] = u8(v >> 8);
}
void Put32(std::vector<u8>* b, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = u8(v >> (8 * i));
}
void Put64(std::vector<u8>* b, size_t at, u64 v) {
  Put32(b, at, u32(v));
  Put32(b, at + 4, u32(v >> 32));
}

// A tag over bytes [16, crcEnd) of b, sealed.
void Seal(std::vector<u8>* b, u16 identifier, u32 location, size_t crcEnd) {
  Put16(b, 0, identifier);
  Put16(b, 2, 2);
  Put16(b, 10, static_cast<u16>(crcEnd - 16));
  Put32(b, 12, location);
  udftest::ResealDescriptor(b->data());
}

void PutTime(std::vector<u8>* b, size_t at, u16 year, u8 month, u8 day, u8 hour, u8 minute,
             u8 second) {
  Put16(b, at, 0x1000);
  Put16(b, at + 2, year);
  (*b)[at + 4] = month;
  (*b)[at + 5] = day;
  (*b)[at + 6] = hour;
  (*b)[at + 7] = minute;
  (*b)[at + 8] = second;
}

struct EntryFields {
  u16 identifier = 261;
  u16 flags = 0;  // allocation type in the low three bits
  u64 informationLength = 0;
  u64 blocksRecorded = 0;
  u32 lengthEa = 0;
  std::vector<u8> descriptors;       // the allocation descriptors or embedded bytes
  u32 claimedLengthAd = 0xFFFFFFFF;  // what L_AD says; default the descriptors' size
  u8 month = 6;
};

// A file entry (261) or extended file entry (266) of one block.
std::vector<u8> MakeEntry(const EntryFields& fields) {
  std::vector<u8> b(2048, 0);
  const bool extended = fields.identifier == 266;
  Put16(&b, 34, fields.flags);
  Put64(&b, 56, fields.informationLength);
  Put64(&b, extended ? 72 : 64, fields.blocksRecorded);
  for (size_t at : extended ? std::vector<size_t>{80, 92, 116} : std::vector<size_t>{72, 84, 96}) {
    PutTime(&b, at, 2021, fields.month, 15, 12, 34, 56);
  }
  const size_t eaAt = extended ? 208 : 168;
  const size_t area = (extended ? 216 : 176) + fields.lengthEa;
  Put32(&b, eaAt, fields.lengthEa);
  const u32 lengthAd = fields.claimedLengthAd == 0xFFFFFFFF
                           ? static_cast<u32>(fields.descriptors.size())
                           : fields.claimedLengthAd;
  Put32(&b, eaAt + 4, lengthAd);
  if (!fields.descriptors.empty()) {
    std::memcpy(b.data() + area, fields.descriptors.data(), fields.descriptors.size());
  }
  Seal(&b, fields.identifier, 77, std::min<size_t>(2048, area + fields.descriptors.size()));
  return b;
}

std::vector<u8> ShortAd(u32 lengthWord, u32 block) {
  std::vector<u8> b(8, 0);
  Put32(&b, 0, lengthWord);
  Put32(&b, 4, block);
  return b;
}

std::vector<u8> Concat(std::initializer_list<std::vector<u8>> parts) {
  std::vector<u8> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// An identifier descriptor naming block, with the identifier's bytes as given.
std::vector<u8> MakeFid(u8 characteristics, const std::vector<u8>& identifier, u32 block,
                        u16 lengthIu = 0) {
  const size_t used = 38 + lengthIu + identifier.size();
  std::vector<u8> b((used + 3) & ~size_t{3}, 0);
  b[18] = characteristics;
  b[19] = static_cast<u8>(identifier.size());
  Put32(&b, 20, 2048);
  Put32(&b, 24, block);
  Put16(&b, 36, lengthIu);
  if (!identifier.empty()) {
    std::memcpy(b.data() + 38 + lengthIu, identifier.data(), identifier.size());
  }
  Seal(&b, 257, 5, b.size());
  return b;
}

TEST(UdfTag, ChecksCrcChecksumAndVersion) {
  const char* text = "123456789";
  EXPECT_EQ(Crc16(reinterpret_cast<const u8*>(text), 9), 0x31C3);

  std::vector<u8> good = MakeEntry({});
  EXPECT_TRUE(IsSoundDescriptor(good, 261));
  EXPECT_FALSE(IsSoundDescriptor(good, 257));

  const struct {
    const char* what;
    size_t offset;
    u8 value;
  } damage[] = {{"checksum", 4, 0x00}, {"body under the CRC", 100, 0x5A}, {"version", 2, 4}};
  for (const auto& d : damage) {
    std::vector<u8> bad = good;
    bad[d.offset] ^= d.value ? d.value : 0xFF;
    EXPECT_FALSE(IsSoundDescriptor(bad, 0)) << d.what;
  }
  // A CRC length that runs past the bytes held cannot be checked and is refused.
  EXPECT_FALSE(IsSoundDescriptor(std::span<const u8>(good.data(), 100), 0));
  EXPECT_FALSE(IsSoundDescriptor(std::span<const u8>(good.data(), 15), 0));
}

TEST(UdfText, DecodesDStrings) {
  const struct {
    std::vector<u8> dstring;
    int characterBytes;
    std::string text;
  } cases[] = {
      {{16, 0x00, 0x41, 0x00, 0x42}, 4, "AB"},
      {{8, 0x41, 0x42, 0x00, 0x43}, 4, "AB"},
      {{8, 0xE9, 0x74, 0xE9}, 3, "\xC3\xA9t\xC3\xA9"},        // Latin-1 to UTF-8
      {{16, 0x20, 0xAC, 0x00}, 3, "\xE2\x82\xAC"},            // odd count: one unit
      {{16, 0xD8, 0x3D, 0xDE, 0x00}, 4, "\xF0\x9F\x98\x80"},  // a surrogate pair
      {{16, 0xDE, 0x00, 0x00, 0x41}, 4, "_A"},                // a lone low surrogate
      {{16, 0xD8, 0x3D}, 2, "_"},                             // a lone high surrogate
      {{8, 0x41}, 0, ""},
      {{8, 0x41}, -1, ""},
  };
  for (const auto& c : cases) {
    std::string out = "junk";
    DecodeDString(c.dstring.data(), c.characterBytes, &out);
    EXPECT_EQ(out, c.text);
  }
  // The source bytes stay as they were.
  std::vector<u8> ucs2 = {16, 0x00, 0x41};
  std::string out;
  DecodeDString(ucs2.data(), 2, &out);
  EXPECT_EQ(ucs2, (std::vector<u8>{16, 0x00, 0x41}));
  // Long names are cut at a character boundary within the cap.
  std::vector<u8> longName = {16};
  for (int i = 0; i < 254; ++i) longName.insert(longName.end(), {0x20, 0xAC});
  DecodeDString(longName.data(), 508, &out);
  EXPECT_EQ(out.size(), 510u);
}

TEST(UdfText, FindsPatternsAnywhere) {
  const std::string sector = "..*UDF VIRTUAL PARTITION..";
  const auto* bytes = reinterpret_cast<const u8*>(sector.data());
  EXPECT_EQ(FindBytePattern(bytes, sector.size(), "Virtual Partition", 17, 1), 1);
  EXPECT_EQ(FindBytePattern(bytes, sector.size(), "Virtual Partition", 17, 0), 0);
  EXPECT_EQ(FindBytePattern(bytes, 10, "Virtual Partition", 17, 1), 0);
  EXPECT_EQ(FindBytePattern(bytes, sector.size(), "..", 2, 0), 1);
}

TEST(UdfTime, ConvertsAndJudgesTimestamps) {
  std::vector<u8> t(12, 0);
  PutTime(&t, 0, 2021, 6, 15, 12, 34, 56);
  UdfSystemTime time;
  UdfTimestampToSystemTime(t.data(), &time);
  EXPECT_EQ(time.year, 2021);
  EXPECT_EQ(time.second, 56);
  // 2021-06-15 12:34:56 is 1623760496 seconds after 1970, which is 11644473600
  // seconds after 1601.
  EXPECT_EQ(SystemTimeToFileTime(time), (1623760496ull + 11644473600ull) * 10000000ull);
  EXPECT_EQ(SystemTimeToFileTime({1601, 1, 1, 0, 0, 0, 0}), 0u);
  EXPECT_EQ(SystemTimeToFileTime({2020, 2, 30, 0, 0, 0, 0}), 0u);
  EXPECT_EQ(SystemTimeToFileTime({1600, 12, 31, 0, 0, 0, 0}), 0u);
  EXPECT_NE(SystemTimeToFileTime({2024, 2, 29, 23, 59, 59, 0}), 0u);

  const struct {
    u8 month, day, hour, minute;
    bool sane;
  } cases[] = {{6, 15, 12, 34, true}, {12, 31, 24, 60, true}, {0, 15, 12, 34, false},
               {6, 0, 12, 34, false}, {13, 1, 0, 0, false},   {6, 32, 0, 0, false},
               {6, 1, 25, 0, false},  {6, 1, 0, 61, false}};
  for (const auto& c : cases) {
    PutTime(&t, 0, 2000, c.month, c.day, c.hour, c.minute, 0);
    EXPECT_EQ(IsUdfTimestampSane(t.data()), c.sane)
        << int(c.month) << "/" << int(c.day) << " " << int(c.hour) << ":" << int(c.minute);
  }
}

TEST(UdfFileEntry, ParsesRunsEmbeddedDataAndContinuations) {
  UdfParsedEntry entry;
  ASSERT_EQ(ParseFileEntry(MakeEntry({.informationLength = 2048, .descriptors = ShortAd(2048, 9)}), 1000, &entry),
            1);
  ASSERT_EQ(entry.extents.GetCount(), 1);
  EXPECT_EQ(entry.extents.GetAt(0).start, 1009u);
  EXPECT_EQ(entry.extents.GetAt(0).count, 1u);
  EXPECT_TRUE(entry.extents.GetAt(0).recorded);
  EXPECT_EQ(entry.tagLocation, 77u);
  EXPECT_EQ(entry.modifiedTime.month, 6);

  // The walk ends at a length of 0; type 3 names the next descriptors.
  ASSERT_EQ(
      ParseFileEntry(
          MakeEntry({.informationLength = 1 << 20,
                     .descriptors = Concat({ShortAd(4096, 20), ShortAd(2049, 30),
                                            ShortAd(0xC0000000u | 2048, 99), ShortAd(2048, 40)})}),
          0, &entry),
      1);
  ASSERT_EQ(entry.extents.GetCount(), 2);
  EXPECT_EQ(entry.extents.GetAt(1).count, 2u);
  EXPECT_TRUE(entry.continuation.present);
  EXPECT_EQ(entry.continuation.block, 99u);
  ASSERT_EQ(ParseFileEntry(MakeEntry({.descriptors = Concat(
                                          {ShortAd(2048, 20), ShortAd(0, 30), ShortAd(2048, 40)})}),
                           0, &entry),
            1);
  EXPECT_EQ(entry.extents.GetCount(), 1);

  // Sizes keep all 64 bits.
  ASSERT_EQ(ParseFileEntry(
                MakeEntry({.identifier = 266, .flags = 1, .informationLength = 0x123456789ull}), 0,
                &entry),
            1);
  EXPECT_EQ(entry.size, 0x123456789ull);

  // Embedded data: the file is no longer than what the entry holds. The parse
  // points into the bytes it was given.
  const std::vector<u8> embedded =
      MakeEntry({.flags = 3, .informationLength = 5000, .descriptors = std::vector<u8>(100, 0xAB)});
  ASSERT_EQ(ParseFileEntry(embedded, 0, &entry), 1);
  EXPECT_EQ(entry.embeddedBytes, 100u);
  EXPECT_EQ(entry.EmbeddedFileBytes(), 100u);
  EXPECT_EQ(entry.embedded[99], 0xAB);
}

std::vector<u8> LongAd(u32 lengthWord, u32 block) {
  std::vector<u8> b(16, 0);
  Put32(&b, 0, lengthWord);
  Put32(&b, 4, block);
  return b;
}

std::vector<u8> ExtendedAd(u32 lengthWord, u32 recordedWord, u32 block) {
  std::vector<u8> b(20, 0);
  Put32(&b, 0, lengthWord);
  Put32(&b, 4, recordedWord);
  Put32(&b, 8, lengthWord & 0x3FFFFFFF);
  Put32(&b, 12, block);
  return b;
}

TEST(UdfFileEntry, ExtentsThatHoldNoRecordedDataAreRunsOfZeros) {
  // Extent types in the top two bits: 1 allocated but not recorded, 2 neither. Such
  // an extent's address means nothing; an extended descriptor's extent past its
  // recorded length is not recorded either (in whole blocks).
  constexpr u32 kAllocated = 1u << 30;
  constexpr u32 kNeither = 2u << 30;
  struct Run {
    u64 start;
    u32 count;
    bool recorded;
    bool operator==(const Run&) const = default;
  };
  const struct {
    const char* what;
    u16 allocationType;
    std::vector<u8> descriptors;
    std::vector<Run> runs;
  } cases[] = {
      {"short, a hole between two runs", 0,
       Concat({ShortAd(4096, 10), ShortAd(kNeither | 4096, 0), ShortAd(2048, 20)}),
       {{1010, 2, true}, {0, 2, false}, {1020, 1, true}}},
      {"short, allocated space at the start", 0, Concat({ShortAd(kAllocated | 6144, 30), ShortAd(100, 40)}),
       {{0, 3, false}, {1040, 1, true}}},
      {"short, a hole whose address lies past any medium", 0,
       Concat({ShortAd(2048, 10), ShortAd(kNeither | 2048, 0xFFFFFFF0u)}), {{1010, 1, true}, {0, 1, false}}},
      {"long, a hole at the end", 1, Concat({LongAd(2048, 10), LongAd(kNeither | 8192, 0)}),
       {{1010, 1, true}, {0, 4, false}}},
      {"long, allocated but not recorded", 1, LongAd(kAllocated | 2048, 7), {{0, 1, false}}},
      {"extended, recorded in part", 2, ExtendedAd(8192, 2048, 50), {{1050, 1, true}, {0, 3, false}}},
      {"extended, recorded to a part block", 2, ExtendedAd(8192, 2049, 50), {{1050, 2, true}, {0, 2, false}}},
      {"extended, recorded whole", 2, ExtendedAd(4096, 4096, 50), {{1050, 2, true}}},
      {"extended, a recorded length beyond the extent", 2, ExtendedAd(4096, 9000, 50), {{1050, 2, true}}},
      {"extended, not allocated", 2, ExtendedAd(kNeither | 4096, 4096, 50), {{0, 2, false}}},
  };
  for (const auto& c : cases) {
    UdfParsedEntry entry;
    ASSERT_EQ(ParseFileEntry(MakeEntry({.flags = c.allocationType, .informationLength = 1 << 20,
                                        .descriptors = c.descriptors}),
                             1000, &entry),
              1)
        << c.what;
    std::vector<Run> runs;
    for (const SectorExtent& run : entry.extents) runs.push_back({run.recorded ? run.start : 0, run.count, run.recorded});
    EXPECT_EQ(runs, c.runs) << c.what;
  }
}

TEST(UdfFileEntry, RefusesLengthsBeyondTheEntry) {
  UdfParsedEntry entry;
  const struct {
    const char* what;
    EntryFields fields;
  } cases[] = {
      {"allocation type 5", {.flags = 5}},
      {"L_AD past the block",
       {.flags = 3,
        .informationLength = 10,
        .descriptors = std::vector<u8>(10, 1),
        .claimedLengthAd = 1900}},
      {"L_EA past the block", {.lengthEa = 4000}},
      {"L_EA wrapping", {.lengthEa = 0xFFFFFFF0u}},
      {"L_AD wrapping", {.claimedLengthAd = 0xFFFFFFF8u}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseFileEntry(MakeEntry(c.fields), 0, &entry), 0) << c.what;
  }
  // A tag other than a file entry's.
  std::vector<u8> fsd = MakeEntry({});
  Seal(&fsd, 256, 77, 512);
  EXPECT_EQ(ParseFileEntry(fsd, 0, &entry), 0);
  // Fewer bytes than the entry's fixed part.
  const std::vector<u8> whole = MakeEntry({});
  EXPECT_EQ(ParseFileEntry(std::span<const u8>(whole.data(), 150), 0, &entry), 0);
}

TEST(UdfFileEntry, JudgesEntriesForTheSieve) {
  EXPECT_TRUE(IsFileEntrySane(MakeEntry({.informationLength = 4097, .blocksRecorded = 3})));
  EXPECT_TRUE(IsFileEntrySane(MakeEntry({.informationLength = 4097, .blocksRecorded = 0})));
  EXPECT_TRUE(
      IsFileEntrySane(MakeEntry({.identifier = 266, .informationLength = 1, .blocksRecorded = 1})));
  EXPECT_FALSE(IsFileEntrySane(MakeEntry({.informationLength = 4097, .blocksRecorded = 2})));
  // A file with holes records fewer blocks than its size spans: its own descriptors
  // must name an extent that is not recorded, and it never records more.
  const std::vector<u8> holed = Concat({ShortAd(2048, 10), ShortAd((2u << 30) | 2048, 0), ShortAd(2048, 12)});
  const std::vector<u8> whole = Concat({ShortAd(2048, 10), ShortAd(2048, 11), ShortAd(2048, 12)});
  EXPECT_TRUE(IsFileEntrySane(MakeEntry({.informationLength = 6144, .blocksRecorded = 2, .descriptors = holed})));
  EXPECT_TRUE(IsFileEntrySane(MakeEntry({.identifier = 266, .flags = 2, .informationLength = 8192,
                                         .blocksRecorded = 1, .descriptors = ExtendedAd(8192, 2048, 9)})));
  EXPECT_FALSE(IsFileEntrySane(MakeEntry({.informationLength = 6144, .blocksRecorded = 2, .descriptors = whole})));
  EXPECT_FALSE(IsFileEntrySane(MakeEntry({.informationLength = 6144, .blocksRecorded = 4, .descriptors = holed})));
  EXPECT_FALSE(IsFileEntrySane(MakeEntry({.month = 0})));
  EXPECT_FALSE(IsFileEntrySane(MakeEntry({.informationLength = ~0ull, .blocksRecorded = 1})));
}

TEST(UdfFid, ParsesIdentifierDescriptors) {
  UdfFid fid;
  const std::vector<u8> named = MakeFid(0x02, {8, 'd', 'o', 'c', 's'}, 42, 6);
  ASSERT_EQ(ParseFid(named, &fid), 1);
  EXPECT_TRUE(fid.IsDirectory());
  EXPECT_FALSE(fid.IsParent());
  EXPECT_EQ(fid.icbBlock, 42u);
  EXPECT_EQ(fid.length, 52u);  // 38 + 6 + 5 = 49, rounded up
  std::string name;
  fid.DecodeName(&name);
  EXPECT_EQ(name, "docs");

  // An identifier of length 0 gives an empty name, not a read before the bytes.
  const std::vector<u8> unnamed = MakeFid(0x00, {}, 7);
  ASSERT_EQ(ParseFid(unnamed, &fid), 1);
  fid.DecodeName(&name);
  EXPECT_EQ(name, "");
  ASSERT_EQ(ParseFid(MakeFid(0x0A, {}, 7), &fid), 1);
  EXPECT_TRUE(fid.IsParent());

  // The identifier must lie within the bytes held.
  EXPECT_EQ(ParseFid(std::span<const u8>(named.data(), 45), &fid), 0);
  std::vector<u8> longIu = named;
  Put16(&longIu, 36, 4000);
  udftest::ResealDescriptor(longIu.data());
  EXPECT_EQ(ParseFid(longIu, &fid), 0);
}

TEST(UdfVat, ReadsBothFormsAndOnlyTheFilesBytes) {
  const u8 identifier[4] = {8, 'O', 'r', 'v'};
  std::vector<u32> entries;

  // The 1.50 form: every whole word before the 36-byte trailer.
  std::vector<u8> table(2048, 0);
  for (u32 i = 0; i < 512; ++i) Put32(&table, 4 * i, 1000 + i);
  ASSERT_EQ(ParseVat(table, 2048, 0, identifier, &entries), 1);
  EXPECT_EQ(entries.size(), 503u);
  // Bytes after the file's end are padding, not entries.
  ASSERT_EQ(ParseVat(table, 44, 0, identifier, &entries), 1);
  EXPECT_EQ(entries, (std::vector<u32>{1000, 1001}));
  EXPECT_EQ(ParseVat(table, 30, 0, identifier, &entries), 0);

  // The 2.00 form, known by its identifier and no previous table.
  std::vector<u8> header(160, 0);
  Put16(&header, 0, 152);
  std::memcpy(header.data() + 4, identifier, 4);
  Put32(&header, 132, 0xFFFFFFFF);
  Put32(&header, 152, 7);
  Put32(&header, 156, 9);
  ASSERT_EQ(ParseVat(header, 160, 0, identifier, &entries), 1);
  EXPECT_EQ(entries, (std::vector<u32>{7, 9}));
  // A later session's table names a previous one: its file type still tells.
  Put32(&header, 132, 1234);
  ASSERT_EQ(ParseVat(header, 160, 248, identifier, &entries), 1);
  EXPECT_EQ(entries, (std::vector<u32>{7, 9}));
  // A header longer than the table gives no entries.
  Put16(&header, 0, 400);
  EXPECT_EQ(ParseVat(header, 160, 248, identifier, &entries), 0);
}

}  // namespace
