/*
 * Checks the HTML crash page, which is made as two strings: a head that stops inside an open text
 * area and a tail that closes it, so that report text can be written between them. The tests
 * compare literal markup instead of parsing it, so a change in attribute order, spacing or line
 * breaks fails them. Further tests cover the escaping of the settings, the version line and the
 * form subject.
 */
#include "crashreport/CrashPage.h"

#include <gtest/gtest.h>

#include <string>

#include "ProgramVersion.h"

namespace {

using crashreport::CrashSettings;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every line break of the page is CRLF.
bool OnlyCrLf(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Checked in both directions: "a\n" fails here and "a\rb" fails on the next line. The tests of
    // i against 0 and the size keep the neighbour lookups inside the text, and an empty text
    // passes.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

TEST(CrashPageTest, FormSendsTheFieldsTheEndpointExpects) {
  const CrashSettings settings{"https://report.example/form", "support@report.example"};
  // With nothing between head and tail, this is a complete page with an empty report.
  const std::string page = crashreport::CrashPageHead(settings) + crashreport::CrashPageTail();
  const char* expected[] = {
      "<form method=\"post\" enctype=\"multipart/form-data\" action=\"https://report.example/form\">",
      "<input type=\"hidden\" name=\"subject\" value=\"Orvane v" ORVANE_VERSION_TEXT " Bug Report\">",
      "<input type=\"hidden\" name=\"sendtoemail\" value=\"support@report.example\">",
      "<table border=\"0\" width=\"89%\" id=\"table2\">",
      "<textarea rows=\"14\" name=\"Pellex\" cols=\"46\">",
      "<input type=\"text\" name=\"mailfrom\" size=\"36\" style=\"float: left\">",
      "<td width=\"22%\">",
      ">Your Email:<",
      "<td width=\"55%\">",
      "<td width=\"21%\"><font face=\"Tahoma\" size=\"2\">(optional)</font></td>",
      ">(Please enter your email if you need our responding.)<",
      "<input type=\"submit\" value=\"Send bug report\" name=\"submit\" id=\"Submit1\">",
      "<table border=\"0\" width=\"481\" height=\"400\" id=\"table1\" align=\"left\" cellspacing=\"1\">",
      "<!-- MSTableType=\"nolayout\" -->",
      "<td bgcolor=\"#000000\">",
      "<font color=\"#FFFFFF\" face=\"Arial\" size=\"5\">Error</font>",
      ">Orvane encounters error, program will be terminated.<",
      "<body topmargin=\"0\" leftmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">",
      "<meta http-equiv=\"Content-Language\" content=\"en-us\">",
      "<title></title>",
  };
  for (const char* part : expected) EXPECT_TRUE(Contains(page, part)) << part;
  // The paragraph wraps inside the markup, so the line breaks and tabs are part of the match.
  EXPECT_TRUE(Contains(page, "The following information are the running log of\r\n\t\t\tOrvane, it could help us to "
                             "solve this bug quickly and\r\n\t\t\teasily."));
}

TEST(CrashPageTest, HeadEndsInsideTheOpenTextAreaAndTailClosesIt) {
  const std::string head = crashreport::CrashPageHead({"u", "a"});
  const std::string tail = crashreport::CrashPageTail();
  // The head has to stop right at this tag: whatever is written next becomes the content of the
  // field that the form sends.
  EXPECT_TRUE(head.ends_with("<textarea rows=\"14\" name=\"Pellex\" cols=\"46\">"));
  EXPECT_TRUE(tail.starts_with("</textarea>"));
  EXPECT_TRUE(head.starts_with("<html>\r\n"));
  EXPECT_TRUE(tail.ends_with("</html>\r\n"));
  EXPECT_TRUE(OnlyCrLf(head));
  EXPECT_TRUE(OnlyCrLf(tail));
  // Four empty rows after the form's row.
  size_t rows = 0;
  // Searching on from at + 1 moves past the match just counted; from `at` the loop would find the
  // same row for ever.
  for (size_t at = tail.find("<td>&nbsp;</td>"); at != std::string::npos; at = tail.find("<td>&nbsp;</td>", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 4u);
}

TEST(CrashPageTest, SettingsCannotBreakOutOfTheirAttributes) {
  const std::string head =
      crashreport::CrashPageHead({"https://x.example/?a=1&b=\"><script>", "a'b<c>&d\"@example.org"});
  // An '&' is escaped once: had it been replaced after the quote, the quote would read
  // "&amp;quot;" here.
  EXPECT_TRUE(Contains(head, "action=\"https://x.example/?a=1&amp;b=&quot;&gt;&lt;script&gt;\">"));
  EXPECT_TRUE(Contains(head, "value=\"a&#39;b&lt;c&gt;&amp;d&quot;@example.org\">"));
  EXPECT_FALSE(Contains(head, "<script>"));
}

TEST(CrashPageTest, VersionLineNamesTheVersionAndASixDigitBuildDate) {
  const std::string line = crashreport::CrashVersionLine();
  const std::string prefix = "Version " ORVANE_VERSION_TEXT " Building Date:";
  ASSERT_TRUE(line.starts_with(prefix)) << line;
  const std::string date = line.substr(prefix.size());
  // The date is all that follows the prefix, so the size check also shows that no line break comes
  // after it.
  ASSERT_EQ(date.size(), 6u) << line;
  for (char c : date) EXPECT_TRUE(c >= '0' && c <= '9') << line;
  // Pins the version as a literal, so raising the version means changing this line and the subject
  // in the next test.
  EXPECT_EQ(std::string(ORVANE_VERSION_TEXT), "2.1.1");
}

TEST(CrashPageTest, TheFormSubjectNamesTheBuildsVersion) {
  EXPECT_EQ(crashreport::CrashReportSubject(), "Orvane v2.1.1 Bug Report");
  EXPECT_TRUE(Contains(crashreport::CrashPageHead({"https://x.example/", "a@example.org"}),
                       "<input type=\"hidden\" name=\"subject\" value=\"Orvane v" ORVANE_VERSION_TEXT " Bug Report\">"));
}

}  // namespace
