// The character view of the HTML and XML recognisers: searches that jump between
// candidate bytes must still find only whole characters, and the UTF-8 of traced text.
#include "Recognisers/MarkupText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf16(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += {char(c & 0xFF), char(c >> 8)};
  return out;
}

MarkupText Text(const std::string& bytes, bool utf16) {
  return MarkupText(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), utf16);
}

TEST(MarkupText, SearchesFindWholeCharactersOnly) {
  // U+3C00 holds the byte of "<" at an odd offset; U+013C holds it at an even offset
  // with the wrong high byte. Neither is "<".
  const std::string wide = Utf16(u"\u3C00\u013Cab</Html>x</b>");
  const MarkupText w = Text(wide, true);
  EXPECT_EQ(w.FindText(0, 100, "</HTML>", true), 4);
  EXPECT_EQ(w.FindText(0, 4, "</HTML>", true), -1);  // may start only below 4
  EXPECT_EQ(w.FindText(0, 100, "</HTML>", false), -1);
  const std::string tag = Utf16(u"</b>");
  EXPECT_EQ(w.FindBytes(0, 100, reinterpret_cast<const uint8_t*>(tag.data()), 8), 12);
  EXPECT_EQ(w.FindBytes(13, 100, reinterpret_cast<const uint8_t*>(tag.data()), 8), -1);
  EXPECT_EQ(w.FindBefore(0, 100, '>', 'x'), 10);
  EXPECT_EQ(w.FindBefore(11, 100, '>', 'x'), -1);  // "x" comes first

  const std::string narrow = "ab<c </b> </B>";
  const MarkupText n = Text(narrow, false);
  EXPECT_EQ(n.FindText(0, 100, "</b>", true), 5);
  EXPECT_EQ(n.FindText(6, 100, "</b>", true), 10);
  EXPECT_EQ(n.FindBytes(6, 100, reinterpret_cast<const uint8_t*>("</b>"), 4), -1);
  // A tag that would run past the text is not found.
  EXPECT_EQ(Text("xx</b", false).FindText(0, 100, "</b>", false), -1);
}

TEST(MarkupText, LeadingBlanks) {
  EXPECT_EQ(Text(" \t\r\n<a", false).FirstNonBlankIs('<', 128), 4);
  EXPECT_EQ(Text(" \t\r\n<a", false).FirstNonBlankIs('<', 4), -1);
  EXPECT_EQ(Text("  x<a", false).FirstNonBlankIs('<', 128), -1);
  EXPECT_EQ(Text(Utf16(u"\u3000<a"), true).FirstNonBlankIs('<', 128), -1);  // not white space here
  EXPECT_EQ(Text(std::string(200, ' '), false).FirstNonBlankIs('<', 128), -1);
}

TEST(MarkupText, Utf8OfTracedText) {
  EXPECT_EQ(Text(Utf16(u"<Html\u00E9\u20AC"), true).ToUtf8(0, 7), "<Html\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(Text(Utf16(u"a\U0001F600b"), true).ToUtf8(0, 4), "a\xF0\x9F\x98\x80" "b");
  const std::u16string unpaired = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
  EXPECT_EQ(Text(Utf16(unpaired), true).ToUtf8(0, 4), "a_b_");
  EXPECT_EQ(Text("<HTML", false).ToUtf8(0, 5), "<HTML");
}

}  // namespace
