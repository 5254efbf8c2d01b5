// HTML, XML and text documents: header tests after leading white space, in 8-bit text
// and UTF-16 with a byte-order mark; sizes from the opening window or from the sector
// holding the end tag; text runs from a sector start to the first byte that is not text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Ostrel/Recognisers/WalkTestSupport.h"
#include "Recognisers/WalkCreators.h"

namespace walktest {
namespace {

using recogtest::ScanImage;
using recogtest::StartScan;

Found Scan(IRawFileType* type, const std::vector<uint8_t>& image, int32_t block) {
  return ScanImage(type, image, 2048, block, 0);
}

std::string Utf16(std::string_view text, bool mark = true) {
  std::string out = mark ? "\xFF\xFE" : "";
  for (char c : text) out += {c, '\0'};
  return out;
}

// text padded with filler up to `at`, then tail.
std::string At(std::string text, size_t at, std::string_view tail, char filler = 'x') {
  text.resize(at, filler);
  return text + std::string(tail);
}

struct Row {
  IRawFileType* (*creator)();
  std::string file;
  Found expected;
};

void RunRows(const std::vector<Row>& rows, uint8_t fill = 0) {
  for (const Row& r : rows) {
    const std::vector<uint8_t> image = Image(uint32_t(r.file.size() / 2048 + 4), {{1, r.file}}, fill);
    for (int32_t block : BlockSizes()) {
      auto type = StartScan(r.creator);
      EXPECT_EQ(Scan(type.get(), image, block), r.expected) << r.file.substr(0, 40) << " block " << block;
    }
  }
}

TEST(HtmlWalk, EightBitDocuments) {
  const std::string start = "<html><body><p>";
  RunRows({
      {CreateHTMLFileType, At(start, 1490, "</html>\r\n"), {{1, 1499}}},
      {CreateHTMLFileType, At("          " + start, 1490, "</HTML>\r\n"), {{1, 1499}}},
      {CreateHTMLFileType, At("<!doctype HTML>\r\n" + start, 1490, "</Html>\r\n"), {{1, 1499}}},
      {CreateHTMLFileType, At("<head><title>", 1490, "</html>\r\n"), {}},  // starts with a head element
      {CreateHTMLFileType, At("<html <body>", 1490, "</html>\r\n"), {}},   // "<" before the tag's ">"
      {CreateHTMLFileType, At(std::string(130, ' ') + start, 1490, "</html>\r\n"), {}},
      {CreateHTMLFileType, At(start, 200, "</html>\r\n"), {}},  // 209 bytes: below 256
      // End tag beyond the opening window: whole sectors through the one that holds it.
      {CreateHTMLFileType, At(start, 5000, "</html>\r\n"), {{1, 3 * 2048}}},
      {CreateHTMLFileType, At(start, 4088, "</html>\r\n"), {{1, 4097}}},
      // Not in the window, and in its sector the tag ends on the last byte: never seen.
      {CreateHTMLFileType, At(start, 4089, "</html>\r\n"), {}},
  });
}

TEST(HtmlWalk, Utf16Documents) {
  RunRows({
      {CreateHTMLFileType, Utf16(At("<HTML><body>", 500, "</html>\r\n")), {{1, 1022}}},
      {CreateHTMLFileType, Utf16(At(" \r\n<!DOCTYPE html><html>", 500, "</HTML>\r\n")), {{1, 1022}}},
      // The sixth sector holds the end tag: beyond the 8 KiB window.
      {CreateHTMLFileType, Utf16(At("<html><body>", 5 * 1024 + 100, "</html>\r\n")), {{1, 6 * 2048}}},
      {CreateHTMLFileType, Utf16(At("<htm><body>", 500, "</html>\r\n")), {}},
      {CreateHTMLFileType, Utf16(At("<html><body>", 500, "</html>\r\n"), false), {}},  // no byte-order mark
  });
}

TEST(HtmlWalk, NewHeaderEndsTheOpenDocument) {
  setenv("ORVANE_DEBUG_OUTPUT", "1", 1);
  const std::string open = At("<html><body>", 2040, "");
  const std::vector<uint8_t> image = Image(6, {{1, open}, {2, open}, {4, At("<html>", 600, "</html>\r\n")}});
  auto type = StartScan(CreateHTMLFileType);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Scan(type.get(), image, 16), (Found{{1, 2048}, {2, 2 * 2048}, {4, 609}}));
  const std::string trace = testing::internal::GetCapturedStderr();
  unsetenv("ORVANE_DEBUG_OUTPUT");
  EXPECT_NE(trace.find("Goto KHTMLFileType::ScanThisFileType."), std::string::npos) << trace;
}

TEST(HtmlWalk, Utf16StartIsTracedAsUtf8) {
  setenv("ORVANE_DEBUG_OUTPUT", "1", 1);
  const std::vector<uint8_t> image = Image(2, {{0, Utf16(At("\t<hTmL>", 500, "</html>"))}});
  auto type = StartScan(CreateHTMLFileType);
  testing::internal::CaptureStderr();
  Scan(type.get(), image, 2);
  const std::string trace = testing::internal::GetCapturedStderr();
  unsetenv("ORVANE_DEBUG_OUTPUT");
  EXPECT_NE(trace.find("It may be an UNICODE HTML file, start with <hTmL\r\n"), std::string::npos) << trace;
}

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

TEST(XmlWalk, EightBitDocuments) {
  const std::string note = kDeclaration + "<note to=\"you\">";
  RunRows({
      {CreateXMLFileType, At(note, 300, "</note>\r\n"), {{1, 309}}},
      {CreateXMLFileType, At("  \r\n" + note, 300, "</note>\r\n"), {{1, 309}}},
      {CreateXMLFileType, At(note, 200, "</note>\r\n"), {}},  // 209 bytes: dropped, nothing left open
      {CreateXMLFileType, At("<?xml version=\"1.1\"?><note>", 300, "</note>\r\n"), {}},
      {CreateXMLFileType, At(kDeclaration + "<note\tto=\"you\">", 300, "</note>\r\n"), {}},
      {CreateXMLFileType, At(kDeclaration + "<a>", 300, "</A>\r\n"), {}},  // compared exactly: stays open
      // The closing tag beyond the window: whole sectors through the one that holds it.
      {CreateXMLFileType, At(note, 7000, "</note>\r\n"), {{1, 4 * 2048}}},
  });
}

TEST(XmlWalk, Utf16Documents) {
  // The closing root tag ends at byte 5,000: 2 + 2 x (2,492 + 7).
  RunRows({
      {CreateXMLFileType, Utf16(At(kDeclaration + "<note>", 2492, "</note>")), {{1, 5000}}},
      {CreateXMLFileType, Utf16(At(kDeclaration + "<note>", 6000, "</note>")), {{1, 6 * 2048}}},
  });
}

TEST(XmlWalk, DocumentTypeBeforeTheRootLeavesTheFileOpen) {
  const std::string doctype = At(kDeclaration + "<!DOCTYPE note SYSTEM \"n.dtd\">\r\n<note>", 700, "</note>\r\n");
  const std::vector<uint8_t> image =
      Image(12, {{1, doctype}, {7, At(kDeclaration + "<note>", 300, "</note>\r\n")}});
  for (int32_t block : BlockSizes()) {
    auto type = StartScan(CreateXMLFileType);
    EXPECT_EQ(Scan(type.get(), image, block), (Found{{1, 6 * 2048}, {7, 309}})) << block;
  }
}

TEST(XmlWalk, RootNamesLongerThanTheTagBufferAreRefused) {
  struct NameRow {
    size_t length;
    bool utf16;
    bool accepted;
  };
  for (const NameRow& n : {NameRow{252, false, true}, NameRow{253, false, false}, NameRow{900, false, false},
                           NameRow{125, true, true}, NameRow{126, true, false}, NameRow{1000, true, false}}) {
    const std::string name(n.length, 'r');
    const std::string text = At(kDeclaration + "<" + name + ">", 1500, "</" + name + ">");
    const std::string file = n.utf16 ? Utf16(text) : text;
    const int64_t size = n.utf16 ? int64_t(file.size()) : int64_t(file.size()) + 2;
    const std::vector<uint8_t> image = Image(4, {{0, file}});
    auto type = StartScan(CreateXMLFileType);
    const Found expected = n.accepted ? Found{{0, size}} : Found{};
    EXPECT_EQ(Scan(type.get(), image, 4), expected) << n.length << " " << n.utf16;
  }
}

TEST(TextWalk, RunsFromASectorStartToTheFirstByteThatIsNotText) {
  const std::string prose = "Plain text,\twith tabs\r\nand line ends. ~\x7F";
  auto text = [&](size_t size) {
    std::string out;
    while (out.size() < size) out += prose;
    out.resize(size);
    return out;
  };
  RunRows({
      {CreateTXTFileType, text(1000), {{1, 1000}}},
      {CreateTXTFileType, text(200), {}},
      {CreateTXTFileType, text(100 * 1024), {{1, 64 * 1024}}},
      // The next sector starts with text again: a file of its own.
      {CreateTXTFileType, text(700) + "\x80" + text(3000), {{1, 700}, {2, 3000 - (2048 - 701)}}},
      {CreateTXTFileType, text(4096) + "\x01", {{1, 4096}}},  // text to the sector's end stays open
      {CreateTXTFileType, text(2048) + std::string(1, '\0'), {{1, 2048}}},
  });
  // Text right to the end of the scan stays open and is dropped.
  const std::vector<uint8_t> allText(3 * 2048, 'a');
  auto type = StartScan(CreateTXTFileType);
  EXPECT_EQ(Scan(type.get(), allText, 2), Found{});
  // A sector that does not start with text closes the open file.
  std::vector<uint8_t> image(4 * 2048, 'a');
  image[2 * 2048] = 0xC3;
  type->BeginScan();
  EXPECT_EQ(Scan(type.get(), image, 1), (Found{{0, 4096}}));
}

}  // namespace
}  // namespace walktest
