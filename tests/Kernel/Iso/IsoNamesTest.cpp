// Identifiers to names. Expected UTF-8 texts were written by hand from the code points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Kernel/Iso/IsoNames.h"

namespace {

std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// Big-endian UCS-2 of a list of code units, as Joliet stores identifiers.
std::vector<u8> Ucs2Be(std::initializer_list<u16> units) {
  std::vector<u8> bytes;
  for (u16 u : units) {
    bytes.push_back(static_cast<u8>(u >> 8));
    bytes.push_back(static_cast<u8>(u & 0xFF));
  }
  return bytes;
}

std::vector<u8> Ucs2Be(const std::string& ascii) {
  std::vector<u8> bytes;
  for (char c : ascii) {
    bytes.push_back(0);
    bytes.push_back(static_cast<u8>(c));
  }
  return bytes;
}

TEST(SwapUcs2Bytes, SwapsWholeUnitsAndLeavesAnOddByte) {
  std::vector<u8> bytes = {1, 2, 3, 4, 5};
  SwapUcs2Bytes(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, (std::vector<u8>{2, 1, 4, 3, 5}));
}

TEST(TidyIsoName, TrimsAndCutsTheVersion) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"README.TXT;1", "README.TXT"}, {"FILE.;1", "FILE"},   {"DATA.BIN;1", "DATA.BIN"},
      {";1", ";1"},                   {".;1", "."},          {"  SPACED.TXT;1 ", "SPACED.TXT"},
      {"A;B;1", "A"},                 {"NOVERSION", "NOVERSION"}, {"\x01", ""},
      {"\x01" "ABC", ""},             {"\t\r\n", ""},
  };
  for (const auto& c : cases) {
    std::string name = c.in;
    TidyIsoName(&name);
    EXPECT_EQ(name, c.out) << c.in;
  }
}

TEST(Utf16LeToUtf8, ConvertsPairsAndReplacesLoneSurrogates) {
  const struct {
    std::vector<u8> units;  // little-endian
    std::string text;
    bool replaced;
  } cases[] = {
      {{'A', 0, 'b', 0}, "Ab", false},
      {{0xE9, 0x00}, "\xC3\xA9", false},                              // U+00E9
      {{0x2D, 0x4E, 0x87, 0x65}, "\xE4\xB8\xAD\xE6\x96\x87", false},  // U+4E2D U+6587
      {{0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80", false},          // U+1F600 as a pair
      {{0x3D, 0xD8, 'x', 0}, "_x", true},                            // high surrogate alone
      {{0x00, 0xDE}, "_", true},                                     // low surrogate alone
      {{'a', 0, 0, 0, 'b', 0}, "a", false},                          // stops at a zero unit
  };
  for (const auto& c : cases) {
    bool replaced = false;
    EXPECT_EQ(Utf16LeToUtf8(c.units, 511, &replaced), c.text);
    EXPECT_EQ(replaced, c.replaced);
  }
  // A character that would not fit is left out whole.
  EXPECT_EQ(Utf16LeToUtf8(std::vector<u8>{'a', 0, 0x2D, 0x4E}, 3, nullptr), "a");
}

TEST(IsoNames, QuickScanNamesByHierarchy) {
  EXPECT_EQ(IsoDirectoryRecordName(Bytes("README.TXT;1"), false), "README.TXT");
  EXPECT_EQ(IsoDirectoryRecordName(Ucs2Be("Long Name.txt;1"), true), "Long Name.txt");
  EXPECT_EQ(IsoDirectoryRecordName(std::vector<u8>{0}, false), "");
  EXPECT_EQ(IsoDirectoryRecordName(std::vector<u8>{1}, false), "");
  EXPECT_EQ(IsoDirectoryRecordName(std::vector<u8>{1}, true), "");
  // U+0141 starts with the byte 1 on disc but is a real character.
  EXPECT_EQ(IsoDirectoryRecordName(Ucs2Be({0x0141}), true), "\xC5\x81");
  // Path-table names are only converted: no version cut.
  EXPECT_EQ(IsoPathTableName(Bytes("DIR;1"), false), "DIR;1");
  EXPECT_EQ(IsoPathTableName(Ucs2Be("Ordner"), true), "Ordner");
  // An unpaired surrogate in a Joliet name becomes "_".
  EXPECT_EQ(IsoDirectoryRecordName(Ucs2Be({'a', 0xD800, 'b'}), true), "a_b");
}

TEST(IsoNames, LabelsAreTrimmed) {
  std::vector<u8> id(32, ' ');
  std::memcpy(id.data() + 2, "DISC", 4);
  EXPECT_EQ(IsoLabelFromVolumeId(id, false), "DISC");
  std::vector<u8> joliet = Ucs2Be("  Disc  Name    ");
  EXPECT_EQ(IsoLabelFromVolumeId(joliet, true), "Disc  Name");
}

TEST(IsoNames, FullScanTellsJolietFromIsoByTheBytes) {
  const struct {
    const char* what;
    std::vector<u8> id;
    std::string name;
  } cases[] = {
      {"8-bit, odd length", Bytes("NOTE.TXT;1X"), "NOTE.TXT"},
      {"8-bit, even length", Bytes("README.TXT;1"), "README.TXT"},
      {"8-bit directory, even length", Bytes("DOCS"), "DOCS"},
      {"Joliet Latin", Ucs2Be("readme.txt"), "readme.txt"},
      {"Joliet with version", Ucs2Be("Notes.txt;1"), "Notes.txt"},
      {"Joliet CJK", Ucs2Be({0x4E2D, 0x6587, 0x0087}), "\xE4\xB8\xAD\xE6\x96\x87\xC2\x87"},
      {"Joliet CJK without a zero byte", Ucs2Be({0x4E2D, 0x6587}), "\xE4\xB8\xAD\xE6\x96\x87"},
      {"8-bit UTF-8 text, even length", Bytes("caf\xC3\xA9s"), "caf\xC3\xA9s"},
      {"unpaired surrogate keeps the raw bytes", std::vector<u8>{0x00, 'a', 0xD8, 0x01}, ""},
      {"own entry", std::vector<u8>{0}, ""},
      {"parent entry", std::vector<u8>{1}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(IsoFullScanName(c.id), c.name) << c.what;
  // The raw bytes of an unconvertible identifier that does not start with a zero byte.
  EXPECT_EQ(IsoFullScanName(std::vector<u8>{'x', 0x00, 0xDC, 0x01}), "x");
}

}  // namespace
