/*
 * Checks the conversions between UTF-8, UTF-16 and single code points, mostly with tables of edge
 * values. Decoding is strict and replaces bad bytes, whereas AppendUtf8 also encodes lone
 * surrogates.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/TextConversion.h"

namespace {

// maxUnits must not exceed the 64 units of the local buffer. The result is cut by the returned
// count, so it doesn't depend on a terminator.
std::u16string Convert(const char* text, size_t maxUnits = 64) {
  char16_t out[64] = {};
  const size_t n = platform::Utf8ToUtf16(text, out, maxUnits);
  return std::u16string(out, n);
}

// Each byte of a bad sequence becomes its own underscore, so the four bytes beyond U+10FFFF give
// four, not one.
TEST(Utf8ToUtf16, ConvertsAndReplacesWhatIsNotUtf8) {
  const struct {
    const char* text;
    std::u16string expected;
  } cases[] = {
      {"", u""},
      {"plain.txt", u"plain.txt"},
      {"caf\xC3\xA9", u"café"},
      {"\xE2\x82\xAC", u"€"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\x80z", u"a_z"},                 // a lone continuation byte
      {"a\xC3", u"a_"},                   // cut before its continuation
      {"\xC0\xAF", u"__"},                // an overlong form of '/'
      {"\xED\xA0\x80", u"___"},           // an encoded surrogate
      {"\xF4\x90\x80\x80", u"____"},      // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.text), c.expected) << c.text;
}

TEST(Utf8ToUtf16, StopsAtTheLimitWithoutSplittingAPair) {
  EXPECT_EQ(Convert("abcdef", 4), u"abcd");
  // The last character needs two units and only one is left after "ab", so it is dropped whole and
  // the count is 2.
  EXPECT_EQ(Convert("ab\xF0\x9F\x98\x80", 3), u"ab");
  EXPECT_EQ(Convert("ab\xF0\x9F\x98\x80", 4), u"ab\U0001F600");
  EXPECT_EQ(platform::Utf8ToUtf16(nullptr, nullptr, 4), 0u);
}

// Each length's first and last code point, a surrogate written as it is, and the last
// code point; the bytes are Python's str.encode('utf-8', 'surrogatepass').
TEST(AppendUtf8, WritesEachLengthAtItsEdges) {
  // The bytes are a std::string because the first row holds a NUL, which a plain C string would
  // lose.
  const struct {
    char32_t code;
    std::string bytes;
  } cases[] = {
      {0x00, std::string(1, '\0')},      {0x41, "A"},
      {0x7F, "\x7F"},                     {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},                 {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},            {0x20AC, "\xE2\x82\xAC"},
      {0xD800, "\xED\xA0\x80"},           {0xDFFF, "\xED\xBF\xBF"},
      {0xFFFD, "\xEF\xBF\xBD"},           {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    // Starting with "x" shows that the call appends and doesn't overwrite.
    std::string out = "x";
    platform::AppendUtf8(c.code, &out);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.code);
    EXPECT_EQ(platform::Utf8Length(c.code), c.bytes.size()) << std::hex << static_cast<unsigned>(c.code);
  }
}

TEST(Surrogates, TellTheHalvesAndCombineAPair) {
  const struct {
    char32_t unit;
    bool high, low;
  } units[] = {{0xD7FF, false, false}, {0xD800, true, false}, {0xDBFF, true, false},
               {0xDC00, false, true},  {0xDFFF, false, true}, {0xE000, false, false}};
  for (const auto& u : units) {
    EXPECT_EQ(platform::IsHighSurrogate(u.unit), u.high) << std::hex << static_cast<unsigned>(u.unit);
    EXPECT_EQ(platform::IsLowSurrogate(u.unit), u.low) << std::hex << static_cast<unsigned>(u.unit);
  }
  EXPECT_EQ(platform::CombineSurrogates(0xD800, 0xDC00), char32_t{0x10000});
  // The high half gives 0x3D << 10 = 0xF400 and the low half 0x200; with 0x10000 added that makes
  // 0x1F600.
  EXPECT_EQ(platform::CombineSurrogates(0xD83D, 0xDE00), char32_t{0x1F600});
  EXPECT_EQ(platform::CombineSurrogates(0xDBFF, 0xDFFF), char32_t{0x10FFFF});
}

}  // namespace
