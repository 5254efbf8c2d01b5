/*
 * Checks the text that RawTrace and RAW_TRACE_GOTO put on standard error: line endings, the length
 * limit, and silence while ORVANE_DEBUG_OUTPUT is unset. The variable belongs to the whole
 * process, so tests that want output hold a DebugOutputOn, and the capture has to start before the
 * call it observes.
 */
#include "Trace/RawTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class DebugOutputOn {
 public:
  DebugOutputOn() { setenv("ORVANE_DEBUG_OUTPUT", "1", 1); }
  ~DebugOutputOn() { unsetenv("ORVANE_DEBUG_OUTPUT"); }
};

std::string TraceOf(const char* format, const char* argument) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(RawTrace(format, argument), 0);
  return testing::internal::GetCapturedStderr();
}

TEST(RawTrace, EndsEveryLineWithCarriageReturnAndLineFeed) {
  DebugOutputOn debug;
  // Longer than the buffer: 4093 characters, 2 for the line end and 1 for the NUL make 4096.
  const std::string longText(5000, 'x');
  const struct {
    const char* format;
    const char* argument;
    std::string expected;
  } cases[] = {
      {"%s", "text", "text\r\n"},
      {"%s\n", "text", "text\n"},
      {"%s\r\n", "text", "text\r\n"},
      {"%s", "", "\r\n"},
      // Cut so that the text and its line end fit the 4096-byte buffer with its NUL.
      {"%s", longText.c_str(), std::string(4093, 'x') + "\r\n"},
      {"Read file failed(%s)!\r\n", "3, 4", "Read file failed(3, 4)!\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(TraceOf(c.format, c.argument), c.expected) << c.format;
}

TEST(RawTrace, WritesNothingUnlessSomeoneListens) {
  unsetenv("ORVANE_DEBUG_OUTPUT");
  EXPECT_EQ(TraceOf("%s", "quiet"), "");
}

TEST(RawTrace, GotoLinesNameTheFunctionAndLine) {
  DebugOutputOn debug;
  testing::internal::CaptureStderr();
  // The macro reports the line it stands on, so it must stay directly below this statement.
  const int line = __LINE__ + 1;
  RAW_TRACE_GOTO("KTIFileType::IsFileHeader");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Goto KTIFileType::IsFileHeader." + std::to_string(line) + "\r\n");
}

}  // namespace
