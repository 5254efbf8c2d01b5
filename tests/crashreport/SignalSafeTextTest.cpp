/*
 * Exercises text helpers that work in fixed buffers or write straight to a descriptor. FixedText
 * is tested for number formatting, for cutting at the end of its buffer and for reuse after Clear.
 * HTML escaping exists as a function returning a string and as a writer to a descriptor, and the
 * first serves as the reference for the second. The remaining tests cover bounded copying and the
 * failure result of WriteAll.
 */
#include "crashreport/SignalSafeText.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "crashreport/VictimProcess.h"
#include "support/TestSupport.h"

namespace {

using crashreport::FixedText;

TEST(FixedTextTest, HexadecimalIsLowerCaseAndPaddedToTheDigitsAsked) {
  struct Case {
    uint64_t value;
    int digits;
    const char* expected;
  };
  // The digit count is a minimum width: it adds leading zeros but never removes digits, and 0 adds
  // no padding.
  const Case cases[] = {
      {0, 8, "00000000"},
      {0xC0000005, 8, "c0000005"},
      {0x7ffd12345678, 16, "00007ffd12345678"},
      {UINT64_MAX, 16, "ffffffffffffffff"},
      // More digits than asked are all kept: an address is never cut.
      {0x123456789, 8, "123456789"},
      {0xABC, 0, "abc"},
  };
  for (const Case& c : cases) {
    // Forty bytes leave room to spare: the longest result is 16 digits here, so no row depends on
    // truncation.
    char buffer[40];
    FixedText text(buffer, sizeof(buffer));
    text.AppendHex(c.value, c.digits);
    EXPECT_STREQ(text.c_str(), c.expected) << c.value;
  }
}

TEST(FixedTextTest, DecimalCoversTheWholeRange) {
  struct Case {
    int64_t value;
    const char* expected;
  };
  // INT64_MIN is the hard row: its magnitude does not fit in int64_t, so negating the value before
  // formatting would overflow.
  const Case cases[] = {{0, "0"}, {42, "42"}, {-7, "-7"}, {INT64_MAX, "9223372036854775807"},
                        {INT64_MIN, "-9223372036854775808"}};
  for (const Case& c : cases) {
    char buffer[40];
    FixedText text(buffer, sizeof(buffer));
    text.AppendDecimal(c.value);
    EXPECT_STREQ(text.c_str(), c.expected);
  }
}

TEST(FixedTextTest, WhatDoesNotFitIsDroppedAndTheTextStaysTerminated) {
  char buffer[8];
  // A non-zero last byte makes sure the terminator found there was written by FixedText and was
  // not there by chance.
  buffer[7] = 'x';
  FixedText text(buffer, sizeof(buffer));
  // Eight bytes hold seven characters and the terminator. "abcdef" takes six, so of the padded
  // "00ff" only the first 0 fits.
  text.Append("abcdef").AppendHex(0xFF, 4);
  EXPECT_STREQ(text.c_str(), "abcdef0");
  EXPECT_EQ(text.size(), 7u);
  EXPECT_TRUE(text.Truncated());
  // Clear must reset the truncation mark as well as the text, or a reused buffer would go on
  // reporting the earlier loss.
  text.Clear();
  EXPECT_FALSE(text.Truncated());
  EXPECT_STREQ(text.Append("ok").c_str(), "ok");
}

TEST(HtmlEscapeTest, EveryMarkupCharacterBecomesAnEntity) {
  EXPECT_EQ(crashreport::EscapeHtml("a<b>&\"c'd"), "a&lt;b&gt;&amp;&quot;c&#39;d");
  EXPECT_EQ(crashreport::EscapeHtml("plain text / path (1): name"), "plain text / path (1): name");
  // Escaping does not recognise existing entities, so applying it twice changes the text again.
  EXPECT_EQ(crashreport::EscapeHtml("&amp;"), "&amp;amp;");
}

TEST(HtmlEscapeTest, WrittenThroughTheSmallBufferMatchesTheEscapedCopy) {
  // Long enough to cross the writer's buffer many times, with entities at every offset.
  std::string text;
  // The seven characters of the cycle grow to 26 when escaped (1+4+5+4+6+5+1), so 3000 characters
  // become 11142 bytes.
  for (int i = 0; i < 3000; ++i) text += static_cast<char>("a<&>\"'z"[i % 7]);
  testsupport::ScratchDir scratch;
  const std::string path = (scratch / "escaped.txt").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(crashreport::WriteHtmlEscaped(fd, text));
  ::close(fd);
  EXPECT_EQ(crashtest::ReadText(path), crashreport::EscapeHtml(text));
}

TEST(CopyTextTest, CutsToTheBufferAndTerminates) {
  char buffer[4];
  // Three characters plus the terminator fill the four bytes. A null source then leaves an empty
  // string, replacing the "abc" from before.
  crashreport::CopyText(buffer, sizeof(buffer), "abcdef");
  EXPECT_STREQ(buffer, "abc");
  crashreport::CopyText(buffer, sizeof(buffer), nullptr);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(crashreport::BoundedLength("abcdef", 3), 3u);
  EXPECT_EQ(crashreport::BoundedLength("ab", 10), 2u);
}

TEST(WriteAllTest, FailsOnAClosedDescriptor) {
  EXPECT_FALSE(crashreport::WriteAll(-1, "x"));
  int pipeEnds[2];
  // Besides the plainly invalid -1, this tries a descriptor number that was open until a moment
  // ago.
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[1]);
  EXPECT_FALSE(crashreport::WriteAll(pipeEnds[1], "x"));
  ::close(pipeEnds[0]);
}

}  // namespace
