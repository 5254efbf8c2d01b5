// The header tests as pure functions over one sector: what each accepts, the size it
// works out, and the near misses it must refuse. Sizes in the table were worked out by
// hand from the fields written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "Ostrel/Recognisers/RecogniserHarness.h"
#include "Recognisers/StreamingHeaders.h"

namespace recogtest {
namespace {

using Kind = HeaderVerdict::Kind;
using Build = std::function<void(Sectors&)>;

// One row of the table: build writes fields over a sector already filled with 0x20, test judges
// the result, and kind and size say what must come back. Because the fill is not zero, a row that
// needs a zero field has to write it.
struct Case {
  const char* name;
  HeaderVerdict (*test)(const SectorView&);
  Build build;
  Kind kind;
  int64_t size;  // for Sized only
};

// Writes the 12-byte RIFF start and the name of the first chunk. The field counts what follows its
// own 8 bytes, so the rows expect field + 8: 200 gives 208. A field with its top bit set,
// 0x80000000, is expected as size -1.
void Riff(Sectors& s, std::string_view form, std::string_view chunk, uint32_t field) {
  s.Put(0, "RIFF").PutU32LE(4, field).Put(8, form).Put(12, chunk);
}

// The file size goes in at 2 and the info header's size at 14. The four bytes at 6 are zeroed here
// because the 0x20 fill would otherwise count as reserved bytes in use, which the "BMP reserved
// set" row shows is refused.
void Bmp(Sectors& s, uint32_t info, uint32_t size) {
  s.Put(0, "BM").PutU32LE(2, size).PutU32LE(6, 0).PutU32LE(14, info);
}

// Builds an icon or cursor directory: kind 1 or 2 at offset 2, the count at 4, then 16-byte
// entries from offset 6. Each pair gives an entry's width, used for its height as well, and its
// data size. The expected file size is the directory plus all the data: one entry of 3000 bytes
// gives 6 + 16 + 3000 = 3022.
void Icon(Sectors& s, uint8_t kind, std::vector<std::pair<int, uint32_t>> entries) {
  s.Put(0, std::string_view("\0\0\0\0", 4)).Put(2, std::string(1, char(kind)));
  // Only the low byte of the count is written, with the byte after it zeroed. The 127-entry row
  // still fits, its last size field ending at byte 2034 of 2048; a 128th entry's would end at 2050
  // and make Put abort, so the "ICO count 128" row overwrites the count byte instead.
  s.Put(4, std::string(1, char(entries.size()))).Put(5, std::string_view("\0", 1));
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint64_t e = 6 + 16 * i;
    s.Put(e, std::string(1, char(entries[i].first))).Put(e + 1, std::string(1, char(entries[i].first)));
    s.PutU32LE(e + 8, entries[i].second);
  }
}

// Writes the signature, the two 16-byte identifiers and the offset of a header section, then the
// section itself: its magic 0x1FE and, 8 bytes on, the 64-bit file length. The expected size is
// that length as it stands, beyond 4 GiB too.
void Chm(Sectors& s, uint64_t section, uint64_t length) {
  s.Put(0, "ITSF");
  s.Put(24, std::string_view("\x10\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC", 16));
  s.Put(40, std::string_view("\x11\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC", 16));
  s.PutU64LE(56, section);
  // A section that would not fit is left out, since Put aborts on a write past the sector; the
  // header then points at nothing, which is what those rows test. The room is subtracted on the
  // right because section + 16 would wrap for an offset near the top of 64 bits and pass the
  // check.
  if (section <= s.bytes().size() - 16) s.PutU32LE(section, 0x1FE).PutU64LE(section + 8, length);
}

// The expected size is blocks + 8 plus the packed pixels, rounded up to whole bytes. 48 x 64 at 12
// bits is 4608 bytes, so 504 + 8 + 4608; 3 x 3 at 5 bits is 45 bits, which takes 6 bytes. The
// largest values need 64-bit arithmetic all through.
void Mrw(Sectors& s, uint32_t blocks, uint16_t height, uint16_t width, uint8_t bits) {
  s.Put(0, std::string_view("\0MRM", 4)).PutU32BE(4, blocks).Put(8, std::string_view("\0PRD", 4));
  s.PutU16BE(24, height).PutU16BE(26, width).Put(32, std::string(1, char(bits)));
}

// Shared by several tests, so a row added here is also cut short and tried with null data.
// MinimumSectorSizes finds its rows by name, and renaming one of those fails that test.
const std::vector<Case>& Cases() {
  // Where a size is derived, the row carries the sum: WMF counts 16-bit words after a 22-byte
  // header, so 2524 gives 2 * 2524 + 22 = 5070. PST expects the field at 0xA8 in one row and the
  // one at 0xB8 in the other. Sized with 0 is a valid verdict too, as for a PDF that states no
  // length.
  static const std::vector<Case> cases = {
      {"AVI", TestAVIHeader, [](Sectors& s) { Riff(s, "AVI ", "LIST", 200); }, Kind::Sized, 208},
      {"AVI no list", TestAVIHeader, [](Sectors& s) { Riff(s, "AVI ", "JUNK", 900); }, Kind::NotHeader, 0},
      {"WAV", TestWAVHeader, [](Sectors& s) { Riff(s, "WAVE", "fmt ", 1000); }, Kind::Sized, 1008},
      {"WAV negative field", TestWAVHeader, [](Sectors& s) { Riff(s, "WAVE", "fmt ", 0x80000000u); }, Kind::Sized, -1},
      {"WAV data first", TestWAVHeader, [](Sectors& s) { Riff(s, "WAVE", "data", 1000); }, Kind::NotHeader, 0},
      {"CDR", TestCDRHeader, [](Sectors& s) { Riff(s, "CDRA", "vrsn", 5000); }, Kind::Sized, 5008},
      {"CDR old", TestCDRHeader, [](Sectors& s) { Riff(s, "CDr9", "vrsn", 5000); }, Kind::Sized, 5008},
      {"CDR other form", TestCDRHeader, [](Sectors& s) { Riff(s, "CDX ", "vrsn", 5000); }, Kind::NotHeader, 0},
      {"BMP", TestBMPHeader, [](Sectors& s) { Bmp(s, 40, 70000); }, Kind::Sized, 70000},
      {"BMP v4", TestBMPHeader, [](Sectors& s) { Bmp(s, 108, 300); }, Kind::Sized, 300},
      {"BMP v5", TestBMPHeader, [](Sectors& s) { Bmp(s, 124, 300); }, Kind::Sized, 300},
      {"BMP info 56", TestBMPHeader, [](Sectors& s) { Bmp(s, 56, 300); }, Kind::NotHeader, 0},
      {"BMP reserved set", TestBMPHeader, [](Sectors& s) { Bmp(s, 40, 300); s.Put(8, "x"); }, Kind::NotHeader, 0},
      {"CAB", TestCABHeader, [](Sectors& s) { s.Put(0, "MSCF").PutU32LE(4, 0).PutU32LE(8, 300); }, Kind::Sized, 300},
      {"CAB reserved set", TestCABHeader, [](Sectors& s) { s.Put(0, "MSCF").PutU32LE(4, 1).PutU32LE(8, 300); },
       Kind::NotHeader, 0},
      {"CAM", TestCAMHeader, [](Sectors& s) { s.Put(0, "\x07\x20MM"); }, Kind::OpenSize, 0},
      {"RAF", TestRAFHeader, [](Sectors& s) { s.Put(0, "FUJIFILMCCD-RAW "); }, Kind::OpenSize, 0},
      {"RDC", TestRDCHeader, [](Sectors& s) { s.Put(0, "DSC-Image"); }, Kind::OpenSize, 0},
      {"RDC short", TestRDCHeader, [](Sectors& s) { s.Put(0, "DSC-Imag_"); }, Kind::NotHeader, 0},
      {"X3F", TestX3FHeader, [](Sectors& s) { s.Put(0, "FOVb"); }, Kind::OpenSize, 0},
      {"XCF first version", TestXCFHeader, [](Sectors& s) { s.Put(0, "gimp xcf file"); }, Kind::OpenSize, 0},
      {"XCF later version", TestXCFHeader, [](Sectors& s) { s.Put(0, "gimp xcf v011"); }, Kind::OpenSize, 0},
      {"XCF capitals", TestXCFHeader, [](Sectors& s) { s.Put(0, "GIMP xcf file"); }, Kind::NotHeader, 0},
      {"CHM", TestCHMHeader, [](Sectors& s) { Chm(s, 0x60, 4880); }, Kind::Sized, 4880},
      {"CHM 5 GiB", TestCHMHeader, [](Sectors& s) { Chm(s, 0x60, 0x140000000ull); }, Kind::Sized, 0x140000000ll},
      {"CHM section past sector", TestCHMHeader, [](Sectors& s) { Chm(s, 2040, 4880); }, Kind::NotHeader, 0},
      {"CHM section offset wraps", TestCHMHeader, [](Sectors& s) { Chm(s, ~uint64_t(0) - 8, 4880); },
       Kind::NotHeader, 0},
      {"CHM bad magic", TestCHMHeader, [](Sectors& s) { Chm(s, 0x60, 4880); s.PutU32LE(0x60, 0x1FF); },
       Kind::NotHeader, 0},
      {"CUR", TestCURHeader, [](Sectors& s) { Icon(s, 2, {{32, 3000}}); }, Kind::Sized, 3022},
      {"CUR two images", TestCURHeader, [](Sectors& s) { Icon(s, 2, {{16, 1000}, {32, 3000}}); }, Kind::Sized,
       6 + 32 + 4000},
      {"CUR zero width", TestCURHeader, [](Sectors& s) { Icon(s, 2, {{0, 3000}}); }, Kind::NotHeader, 0},
      {"CUR as icon", TestICOHeader, [](Sectors& s) { Icon(s, 2, {{32, 3000}}); }, Kind::NotHeader, 0},
      {"ICO two images", TestICOHeader, [](Sectors& s) { Icon(s, 1, {{16, 1000}, {32, 2000}}); }, Kind::Sized,
       6 + 32 + 3000},
      {"ICO 127 images of 4 GiB", TestICOHeader,
       [](Sectors& s) { Icon(s, 1, std::vector<std::pair<int, uint32_t>>(127, {48, 0xFFFFFFFFu})); }, Kind::Sized,
       6 + 16 * 127 + 127 * int64_t(0xFFFFFFFF)},
      {"ICO zero height", TestICOHeader, [](Sectors& s) { Icon(s, 1, {{16, 1000}, {32, 2000}}); s.Put(6 + 16 + 1, std::string_view("\0", 1)); },
       Kind::NotHeader, 0},
      {"ICO count 0", TestICOHeader, [](Sectors& s) { Icon(s, 1, {}); }, Kind::NotHeader, 0},
      {"ICO count 128", TestICOHeader, [](Sectors& s) { Icon(s, 1, {{16, 100}}); s.Put(4, "\x80"); },
       Kind::NotHeader, 0},
      {"DBX", TestDBXHeader,
       [](Sectors& s) {
         // The signature is written in two pieces because a plain literal turned into a
         // string_view ends at its first zero byte. The second piece starts with one, so it is
         // given its length.
         s.Put(0, "\xCF\xAD\x12\xFE\xC5\xFD\x74\x6F\x66\xE3\xD1\x11\x9A\x4E").Put(14, std::string_view("\0\xC0", 2));
         // The expected size is this field plus 4096: 8308 gives 12404.
         s.PutU32LE(0x7C, 8308);
       },
       Kind::Sized, 8308 + 4096},
      {"DBX negative field", TestDBXHeader,
       [](Sectors& s) {
         // Differs from the row above in the fifth byte, 0xC6 for 0xC5, so this row covers the
         // second accepted signature as well as the negative field.
         s.Put(0, "\xCF\xAD\x12\xFE\xC6\xFD\x74\x6F\x66\xE3\xD1\x11\x9A\x4E").Put(14, std::string_view("\0\xC0", 2));
         // Read as signed, -100 + 4096 would give a believable 3996; the row demands -1, so the
         // sign has to be tested before the addition.
         s.PutU32LE(0x7C, uint32_t(-100));
       },
       Kind::Sized, -1},
      {"DWG", TestDWGHeader, [](Sectors& s) { s.Put(0, "AC1015").Put(6, std::string_view("\0\0\0\0\0", 5)); },
       Kind::Unsized, 0},
      {"DWG letter version", TestDWGHeader, [](Sectors& s) { s.Put(0, "AC101A").Put(6, std::string_view("\0\0\0\0\0", 5)); },
       Kind::NotHeader, 0},
      {"DWG filler set", TestDWGHeader, [](Sectors& s) { s.Put(0, "AC1015").Put(6, std::string_view("\0\0\0\0\1", 5)); },
       Kind::NotHeader, 0},
      {"EMF", TestEMFHeader, [](Sectors& s) { s.PutU32LE(0, 1).Put(40, " EMF").PutU32LE(48, 3552); }, Kind::Sized, 3552},
      {"EMF other record", TestEMFHeader, [](Sectors& s) { s.PutU32LE(0, 2).Put(40, " EMF").PutU32LE(48, 3552); },
       Kind::NotHeader, 0},
      {"HLP", TestHLPHeader, [](Sectors& s) { s.Put(0, std::string_view("\x3F\x5F\x03\x00", 4)).PutU32LE(12, 1126); },
       Kind::Sized, 1126},
      {"MRW", TestMRWHeader, [](Sectors& s) { Mrw(s, 504, 48, 64, 12); }, Kind::Sized, 504 + 8 + 4608},
      {"MRW odd bits", TestMRWHeader, [](Sectors& s) { Mrw(s, 0, 3, 3, 5); }, Kind::Sized, 8 + 6},
      {"MRW largest", TestMRWHeader, [](Sectors& s) { Mrw(s, 0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFF); }, Kind::Sized,
       int64_t(0xFFFFFFFF) + 8 + (int64_t(0xFFFF) * 0xFFFF * 0xFF + 7) / 8},
      {"MRW no PRD", TestMRWHeader, [](Sectors& s) { Mrw(s, 504, 48, 64, 12); s.Put(8, "XPRD"); }, Kind::NotHeader, 0},
      {"PCX", TestPCXHeader, [](Sectors& s) { s.Put(0, "\x0A\x05\x01\x08").Put(74, std::string(54, '\0')); },
       Kind::Unsized, 0},
      {"PCX version 1", TestPCXHeader, [](Sectors& s) { s.Put(0, "\x0A\x01\x01\x08").Put(74, std::string(54, '\0')); },
       Kind::NotHeader, 0},
      {"PCX filler set", TestPCXHeader, [](Sectors& s) { s.Put(0, "\x0A\x05\x01\x08").Put(74, std::string(54, '\0')).Put(127, "x"); },
       Kind::NotHeader, 0},
      {"PDF with length", TestPDFHeader, [](Sectors& s) { s.Put(0, "%PDF-1.6\n1 0 obj <</Linearized 1/L 900/H [1 2]>>"); },
       Kind::Sized, 900},
      {"PDF without length", TestPDFHeader, [](Sectors& s) { s.Put(0, "%PDF-1.4\n1 0 obj <</Type/Catalog>>"); },
       Kind::Sized, 0},
      {"PDF bad version", TestPDFHeader, [](Sectors& s) { s.Put(0, "%PDF-x.4"); }, Kind::NotHeader, 0},
      {"PNG", TestPNGHeader, [](Sectors& s) { s.Put(0, "\x89PNG\r\n\x1A\n"); }, Kind::Unsized, 0},
      {"PST", TestPSTHeader, [](Sectors& s) { s.Put(0, "!BDN").PutU32LE(0xA8, 0x41F).PutU32LE(0xB8, 17920); },
       Kind::Sized, 17920},
      {"PST older form", TestPSTHeader, [](Sectors& s) { s.Put(0, "!BDN").PutU32LE(0xA8, 271360).PutU32LE(0xB8, 90); },
       Kind::Sized, 271360},
      {"RAR", TestRARHeader, [](Sectors& s) { s.Put(0, std::string_view("Rar!\x1A\x07\0\xCF", 8)); }, Kind::Unsized, 0},
      {"RAR 5", TestRARHeader, [](Sectors& s) { s.Put(0, std::string_view("Rar!\x1A\x07\x01\0", 8)); },
       Kind::NotHeader, 0},
      {"SWF", TestSWFHeader, [](Sectors& s) { s.Put(0, "FWS\x06").PutU32LE(4, 3560); }, Kind::Sized, 3560},
      {"SWF compressed", TestSWFHeader, [](Sectors& s) { s.Put(0, "CWS\x0A").PutU32LE(4, 90000); }, Kind::Sized, 90000},
      {"WMF", TestWMFHeader, [](Sectors& s) { s.Put(0, "\xD7\xCD\xC6\x9A").PutU32LE(28, 2524); }, Kind::Sized, 5070},
      {"WMF largest field", TestWMFHeader, [](Sectors& s) { s.Put(0, "\xD7\xCD\xC6\x9A").PutU32LE(28, 0x7FFFFFFF); },
       Kind::Sized, 2 * int64_t(0x7FFFFFFF) + 22},
      {"ZIP", TestZIPHeader, [](Sectors& s) { s.Put(0, std::string_view("PK\x03\x04\x0A\0\0\0", 8)); }, Kind::Unsized, 0},
      {"ZIP version 2.0", TestZIPHeader, [](Sectors& s) { s.Put(0, std::string_view("PK\x03\x04\x14\0\0\0", 8)); },
       Kind::NotHeader, 0},
      {"ZIP data descriptor", TestZIPHeader, [](Sectors& s) { s.Put(0, std::string_view("PK\x03\x04\x0A\0\x08\0", 8)); },
       Kind::NotHeader, 0},
  };
  return cases;
}

TEST(StreamingHeaders, TableOfHeaders) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Sectors s(1);
    c.build(s);
    const HeaderVerdict v = c.test(SectorView(s.bytes().data(), s.sectorSize()));
    EXPECT_EQ(v.kind, c.kind);
    // The size means something for Sized verdicts only, so the 0 in the other rows is a
    // placeholder and is not compared.
    if (c.kind == Kind::Sized) {
      EXPECT_EQ(v.size, c.size);
    }
  }
}

// Every header of the table, cut short byte by byte down to nothing, each cut in a heap
// buffer of exactly its size: the sanitizer build fails on any read past the cut.
TEST(StreamingHeaders, ShortSectorsAreReadOnlyWithinThemselves) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Sectors s(1);
    c.build(s);
    // The cuts run past most of the smallest accepted sizes listed in MinimumSectorSizes, so both
    // refused and accepted lengths are tried, including those that end in the middle of a field.
    for (uint32_t size = 1; size <= 300; ++size) {
      const std::vector<uint8_t> cut(s.bytes().begin(), s.bytes().begin() + size);
      const HeaderVerdict v = c.test(SectorView(cut.data(), size));
      // The check runs one way. A valid header may be refused once it is cut, but a near miss must
      // not become a header because the byte that spoils it was cut off.
      if (v.IsHeader()) {
        EXPECT_NE(c.kind, Kind::NotHeader);
      }
    }
  }
}

TEST(StreamingHeaders, NullDataIsNoHeader) {
  // The view claims 2048 bytes over a null pointer, so a test that trusts the size alone would
  // read through null and crash here.
  for (const Case& c : Cases()) EXPECT_FALSE(c.test(SectorView(nullptr, 2048)).IsHeader()) << c.name;
}

// Pins each limit from both sides: the header is accepted at exactly this size and refused one
// byte below it. The limit can lie beyond the last field the row writes: two icon entries end at
// byte 38, yet 512 bytes are wanted, while a cursor with one entry needs just its 22.
TEST(StreamingHeaders, MinimumSectorSizes) {
  struct Minimum {
    const char* name;
    uint32_t smallestAccepted;
  };
  // The smallest sector each row accepts, from its minimum size and the bytes it reads.
  const Minimum minima[] = {{"AVI", 17}, {"WAV", 17}, {"BMP", 18}, {"CAB", 17}, {"CAM", 5}, {"RAF", 8},
                            {"RDC", 9},  {"X3F", 8},  {"XCF first version", 13}, {"CHM", 257}, {"CUR", 22},
                            {"ICO two images", 512}, {"DBX", 128}, {"DWG", 11}, {"EMF", 89}, {"HLP", 17},
                            {"MRW", 34}, {"PCX", 128}, {"PNG", 9}, {"PST", 192}, {"RAR", 9}, {"SWF", 9},
                            {"WMF", 33}, {"ZIP", 9}, {"PDF with length", 9}};
  for (const Minimum& m : minima) {
    SCOPED_TRACE(m.name);
    const auto it = std::find_if(Cases().begin(), Cases().end(), [&](const Case& c) { return std::string(c.name) == m.name; });
    // Stops the test before the end iterator is dereferenced when a name matches no row.
    ASSERT_NE(it, Cases().end());
    Sectors s(1);
    it->build(s);
    // The sector is always built in full and only the view over it shrinks, so the builders can
    // write every field whatever the limit. Just the verdict is checked, not the size: a PDF cut
    // to 9 bytes is still a header though its length field is out of view.
    EXPECT_TRUE(it->test(SectorView(s.bytes().data(), m.smallestAccepted)).IsHeader());
    EXPECT_FALSE(it->test(SectorView(s.bytes().data(), m.smallestAccepted - 1)).IsHeader());
  }
}

// Covers how the number after "/L " is parsed: whitespace before it is skipped, a sign is
// honoured, a value too large stops at INT64_MAX, and 0 comes back when there is no number or no
// field.
TEST(StreamingHeaders, PdfLengthField) {
  struct Row {
    // A std::string rather than a char pointer, so that the row with a zero byte in its middle
    // keeps its full length and the field after that byte is really in view.
    std::string text;
    int64_t expected;
  };
  const Row rows[] = {
      {"%PDF-1.5 <</L 9951/H [ 1 2 ]>>", 9951},
      {"%PDF-1.5 <</L \t\r\n 77>>", 77},
      {"%PDF-1.5 <</L +12>>", 12},
      {"%PDF-1.5 <</L -300>>", -300},
      {"%PDF-1.5 <</L x>>", 0},
      {"%PDF-1.5 <</Length 5/L 640>>", 640},  // "/Length" is not "/L "
      {"%PDF-1.5 <</L 99999999999999999999999>>", INT64_MAX},
      {std::string("%PDF-1.5 <<", 11) + std::string(1, '\0') + "/L 900>>", 0},  // after the first zero byte
  };
  for (const Row& r : rows) {
    SectorView v(reinterpret_cast<const uint8_t*>(r.text.data()), uint32_t(r.text.size()));
    EXPECT_EQ(FindPDFLengthField(v), r.expected) << r.text;
  }
  // A number that runs to the very end of the sector is read up to the end, no further.
  const std::string tail = "%PDF-1.5 /L 123";
  EXPECT_EQ(FindPDFLengthField(SectorView(reinterpret_cast<const uint8_t*>(tail.data()), uint32_t(tail.size()))), 123);
  // The view ends before the final 3, but that byte is still there in memory, so a parser that ran
  // past the view would return 123 instead of 12.
  EXPECT_EQ(FindPDFLengthField(SectorView(reinterpret_cast<const uint8_t*>(tail.data()), uint32_t(tail.size() - 1))), 12);
}

}  // namespace
}  // namespace recogtest
