/*
 * Checks the walk of the calling thread's own stack and the text made from it. A RecordingWalker
 * stores the reports that CCallStackWalker makes through its virtual methods, and small helper
 * functions start the walk so that their own names, file and line can be looked for in the frames.
 * Other tests pass in hand-made frames or names to check the formatting alone. The last test runs
 * the file writer over two scratch files, one escaped and one plain.
 */
#include "crashreport/CallStackWalker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crashreport/CallStackArea.h"
#include "crashreport/CallStackFileWriter.h"
#include "crashreport/SignalSafeText.h"
#include "crashreport/VictimProcess.h"
#include "support/TestSupport.h"

namespace crashtest_walk {

using crashreport::CallStackFrame;

struct Event {
  std::string what;  // "init", "module", "frame", "error"
  // Stays -1 for reports other than frames, which have no place in the walk to tell.
  int kind = -1;
  std::string text;
  CallStackFrame frame{};
};

// Keeps every report, and the lines the base class formats.
class RecordingWalker : public crashreport::CCallStackWalker {
 public:
  explicit RecordingWalker(const char* searchPath = nullptr) : CCallStackWalker(0, searchPath) {}
  std::vector<Event> events;
  std::vector<std::string> lines;

  // Copies the frame, so that the event does not depend on the caller's object after the call.
  // Passing the frame on to the base class is what fills `lines`: the base formats it and hands
  // the text to EmitLine.
  void ReportFrame(int kind, CallStackFrame* frame) override {
    Event event{"frame", kind, {}};
    event.frame = *frame;
    events.push_back(event);
    CCallStackWalker::ReportFrame(kind, frame);
  }

 protected:
  // Like the two overrides below, this one does not call the base class, so `lines` gets text from
  // frames alone. The '|' marks where the search path ends and the user name starts.
  void ReportSymbolInit(const char* searchPath, uint32_t, const char* userName) override {
    events.push_back({"init", -1, std::string(searchPath) + "|" + userName});
  }
  void ReportModuleLoad(const char* imageName, const char*, uint64_t, uint32_t, const char*, const char*) override {
    events.push_back({"module", -1, imageName});
  }
  void ReportHelperError(const char* functionName, uint32_t, uint64_t) override {
    events.push_back({"error", -1, functionName});
  }
  void EmitLine(const char* text) override { lines.push_back(text); }
};

int g_callLine = 0;

// Must keep a stack frame of its own, since the tests expect it as the innermost one: noinline
// stops it from melting into the test body.
__attribute__((noinline)) void WalkFromHere(crashreport::CCallStackWalker& walker) {
  // Both statements share a line so that g_callLine equals the line number recorded for the call.
  // Split in two, the comparison with the frame's line would be off by one.
  g_callLine = __LINE__; walker.WalkCallStack(nullptr);
  asm volatile("" ::: "memory");  // no tail call: this frame stays on the stack
}

template <typename T>
struct Box {
  T value;
};

// Gives a frame whose demangled name holds '<' and '>' from the template argument and '&' from the
// parameter, the characters the file writer test wants to see escaped.
template <typename T>
__attribute__((noinline)) void WalkFromTemplate(crashreport::CCallStackWalker& walker) {
  walker.WalkCallStack(nullptr);
  asm volatile("" ::: "memory");
}

// The pointers lead into walker.events, so they hold only until another report is added to that
// walker.
std::vector<const Event*> Frames(const RecordingWalker& walker) {
  std::vector<const Event*> frames;
  for (const Event& event : walker.events) {
    if (event.what == "frame") frames.push_back(&event);
  }
  return frames;
}

TEST(CallStackWalkerTest, FirstFrameIsTheCallerWithItsFileLineAndName) {
  RecordingWalker walker;
  WalkFromHere(walker);
  const std::vector<const Event*> frames = Frames(walker);
  // WalkFromHere, the test body and at least one caller inside gtest.
  ASSERT_GE(frames.size(), 3u);
  const CallStackFrame& first = frames[0]->frame;
  EXPECT_STREQ(first.fullyUndecoratedName, "crashtest_walk::WalkFromHere(crashreport::CCallStackWalker&)");
  EXPECT_STREQ(first.undecoratedName, "crashtest_walk::WalkFromHere");
  EXPECT_STREQ(first.symbolName, "_ZN14crashtest_walk12WalkFromHereERN11crashreport16CCallStackWalkerE");
  EXPECT_TRUE(std::string(first.sourceFileName).ends_with("/tests/crashreport/CallStackWalkerTest.cpp"))
      << first.sourceFileName;
  EXPECT_TRUE(std::filesystem::path(first.sourceFileName).is_absolute());
  EXPECT_EQ(first.lineNumber, static_cast<uint32_t>(g_callLine));
  EXPECT_STREQ(first.symbolType, "DWARF");
  // The link leads to the running test program, so the image name has to be its full path, while
  // moduleName is just the last part.
  EXPECT_EQ(std::string(first.loadedImageName), std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_STREQ(first.moduleName, "crashreport_tests");
  EXPECT_NE(first.imageBase, 0u);
  EXPECT_LE(first.imageBase, first.programCounter);

  ASSERT_FALSE(walker.lines.empty());
  EXPECT_EQ(walker.lines[0], std::string("[") + first.sourceFileName + " (" + std::to_string(g_callLine) +
                                 "): crashtest_walk::WalkFromHere(crashreport::CCallStackWalker&)]");
  // gtest puts the test's name into the class it generates for the body, so the name shows up in
  // that frame's demangled text. Its depth is not assumed, hence the search through all frames.
  bool testBody = false;
  for (const Event* frame : frames) {
    testBody = testBody || std::string(frame->frame.fullyUndecoratedName).find("FirstFrameIsTheCaller") !=
                               std::string::npos;
  }
  EXPECT_TRUE(testBody);
}

TEST(CallStackWalkerTest, ReportsComeInTheOrderInitModulesFramesAndEndWithTheLastKind) {
  RecordingWalker walker;
  WalkFromHere(walker);
  ASSERT_FALSE(walker.events.empty());
  EXPECT_EQ(walker.events.front().what, "init");
  // Event 0 is the init report. The loop leaves index at the first event that is not a module:
  // with 5 modules they fill events 1 to 5, index stops at 6, and the module count is 6 - 1 = 5.
  size_t index = 1;
  bool program = false;
  bool libc = false;
  for (; index < walker.events.size() && walker.events[index].what == "module"; ++index) {
    program = program || walker.events[index].text == std::filesystem::read_symlink("/proc/self/exe").string();
    libc = libc || walker.events[index].text.ends_with("/libc.so.6");
  }
  EXPECT_TRUE(program);
  EXPECT_TRUE(libc);
  // Leaves room for at least three events: a first frame, a next one and the closing one.
  ASSERT_LT(index + 2, walker.events.size());
  EXPECT_EQ(walker.events[index].kind, crashreport::kFrameFirst);
  // Stops before the last event, which has a kind of its own. An error report in between would
  // fail the check as well.
  for (size_t i = index + 1; i + 1 < walker.events.size(); ++i) {
    EXPECT_EQ(walker.events[i].what, "frame");
    EXPECT_EQ(walker.events[i].kind, crashreport::kFrameNext);
  }
  EXPECT_EQ(walker.events.back().kind, crashreport::kFrameLast);
  EXPECT_EQ(walker.ModuleCount(), index - 1);
}

TEST(CallStackWalkerTest, SearchPathOfTheCallerComesFirst) {
  RecordingWalker walker("/opt/debug-symbols");
  WalkFromHere(walker);
  ASSERT_FALSE(walker.events.empty());
  EXPECT_EQ(walker.events.front().what, "init");
  // The final '|' is the one RecordingWalker adds, so the match covers the whole search path and
  // not just its beginning.
  EXPECT_TRUE(walker.events.front().text.starts_with("/opt/debug-symbols::.debug:/usr/lib/debug|"))
      << walker.events.front().text;
}

TEST(CallStackWalkerTest, FrameLineWithoutSourceShowsAddressModuleAndName) {
  RecordingWalker walker;
  struct Case {
    uint64_t programCounter;
    const char* module;
    const char* fullName;
    const char* symbol;
    const char* expected;
  };
  // The address is padded to 16 digits. The name falls back from the full name to the raw symbol,
  // as in the second case, and an empty module or name is shown as one blank, as in the third.
  const Case cases[] = {
      {0x4011aa, "libfoo.so.1", "foo(int)", "_Z3fooi", "[0x00000000004011aa (libfoo.so.1):  : foo(int)]"},
      {0x7f0012345678, "libbar.so", "", "bar_c_function", "[0x00007f0012345678 (libbar.so):  : bar_c_function]"},
      {0x10, "", "", "", "[0x0000000000000010 ( ):  :  ]"},
  };
  for (const Case& c : cases) {
    // Zeroed anew for each case: with no source file name and no line number, the frame takes the
    // address form.
    CallStackFrame frame{};
    frame.programCounter = c.programCounter;
    crashreport::CopyText(frame.moduleName, sizeof(frame.moduleName), c.module);
    crashreport::CopyText(frame.fullyUndecoratedName, sizeof(frame.fullyUndecoratedName), c.fullName);
    crashreport::CopyText(frame.symbolName, sizeof(frame.symbolName), c.symbol);
    walker.lines.clear();
    walker.ReportFrame(crashreport::kFrameNext, &frame);
    ASSERT_EQ(walker.lines.size(), 1u);
    EXPECT_EQ(walker.lines[0], c.expected);
  }
  // Nothing for the end of the walk, nor for a frame at address 0.
  CallStackFrame frame{};
  // The address is not zero here, so the kind alone has to suppress the line; the second call then
  // swaps the two, with a printable kind and address 0.
  frame.programCounter = 0x1234;
  walker.lines.clear();
  walker.ReportFrame(crashreport::kFrameLast, &frame);
  frame.programCounter = 0;
  walker.ReportFrame(crashreport::kFrameFirst, &frame);
  EXPECT_TRUE(walker.lines.empty());
}

TEST(CallStackWalkerTest, NameWithoutParametersKeepsTemplatesAndNamespaces) {
  struct Case {
    const char* demangled;
    const char* expected;
  };
  // The cut belongs at the parenthesis that opens the parameter list. In the third case the first
  // '(' would leave nothing and the last one would leave "(anonymous namespace)::h(void (*)". A
  // trailing const goes too, while a return type in front stays.
  const Case cases[] = {
      {"ns::f(int, char)", "ns::f"},
      {"void ns::g<ns::Box<int> >()", "void ns::g<ns::Box<int> >"},
      {"(anonymous namespace)::h(void (*)(int))", "(anonymous namespace)::h"},
      {"ns::C::m() const", "ns::C::m"},
      {"plain_c_name", "plain_c_name"},
  };
  for (const Case& c : cases) {
    char buffer[128];
    crashreport::CopyNameWithoutParameters(buffer, sizeof(buffer), c.demangled);
    EXPECT_STREQ(buffer, c.expected) << c.demangled;
  }
}

TEST(CallStackFileWriterTest, WritesEscapedFrameLinesWithCrLfAndAPlainCopy) {
  testsupport::ScratchDir scratch;
  const std::string pagePath = (scratch / "page.txt").string();
  const std::string echoPath = (scratch / "echo.txt").string();
  const int page = ::open(pagePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int echo = ::open(echoPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(page, 0);
  ASSERT_GE(echo, 0);
  {
    // The inner block ends the writer while both descriptors are still open; closing them is left
    // to the test.
    crashreport::CCallStackFileWriter writer(page, echo);
    WalkFromTemplate<Box<int>>(writer);
  }
  ::close(page);
  ::close(echo);
  const std::string pageText = crashtest::ReadText(pagePath);
  const std::string echoText = crashtest::ReadText(echoPath);
  // Only frame lines: the other reports are dropped.
  ASSERT_TRUE(pageText.starts_with("[")) << pageText;
  EXPECT_EQ(pageText.find("ERROR"), std::string::npos);
  EXPECT_EQ(pageText.find("SymInit"), std::string::npos);
  const std::string firstPageLine = pageText.substr(0, pageText.find("\r\n"));
  // Just the end is compared, because the line begins with the source path and line number, which
  // depend on the build.
  EXPECT_TRUE(firstPageLine.ends_with(
      "): void crashtest_walk::WalkFromTemplate&lt;crashtest_walk::Box&lt;int&gt; &gt;(crashreport::CCallStackWalker&amp;)]"))
      << firstPageLine;
  const std::string firstEchoLine = echoText.substr(0, echoText.find('\n'));
  EXPECT_TRUE(firstEchoLine.ends_with(
      "): void crashtest_walk::WalkFromTemplate<crashtest_walk::Box<int> >(crashreport::CCallStackWalker&)]"))
      << firstEchoLine;
  size_t pageLines = 0;
  for (size_t i = 0; i < pageText.size(); ++i) {
    if (pageText[i] == '\n') {
      // Index i - 1 is in range: the text was asserted to start with '[', so no line feed can be
      // at 0.
      EXPECT_EQ(pageText[i - 1], '\r');
      ++pageLines;
    }
  }
  size_t echoLines = 0;
  for (char c : echoText) echoLines += c == '\n' ? 1 : 0;
  // The two files carry the same lines and differ in line ending and escaping, so the counts must
  // agree.
  EXPECT_EQ(pageLines, echoLines);
  EXPECT_EQ(echoText.find('\r'), std::string::npos);
}

}  // namespace crashtest_walk
