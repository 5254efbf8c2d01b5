// Programs that fault on purpose under the guard: each runs from a scratch program
// folder beside a stand-in report tool that copies the page out before it is deleted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "crashreport/CrashGuard.h"
#include "crashreport/VictimProcess.h"
#include "ProgramVersion.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using crashtest::FrameLines;
using crashtest::ReadText;
using crashtest::RunVictim;
using crashtest::VictimRun;

// Bounds a victim that never ends, so that a hang becomes a failed check in ExpectCrashExit and
// not a stuck test run.
constexpr int kTimeLimitSeconds = 120;
const std::string kAsterisks = "*********************************";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Takes `count` characters of the class from text at position; false when they are not there.
bool Take(const std::string& text, size_t& position, size_t count, const char* characters) {
  if (position + count > text.size()) return false;
  for (size_t i = 0; i < count; ++i) {
    // strchr also finds the terminating NUL of the character list, so a NUL in the text would pass
    // as a member without the second test.
    if (!std::strchr(characters, text[position + i]) || text[position + i] == '\0') return false;
  }
  // Moves only when all characters matched; after a failure the position is where it was.
  position += count;
  return true;
}

// Moves the position past the expected text only on a match, so calls can be chained with &&. The
// position must not lie beyond the end of the text, as compare throws then; at the end itself it
// simply finds no match.
bool TakeText(const std::string& text, size_t& position, const std::string& expected) {
  if (text.compare(position, expected.size(), expected) != 0) return false;
  position += expected.size();
  return true;
}

constexpr const char* kHexDigits = "0123456789abcdef";

// "[file (line): name]" or "[0x<16 hex> (module):  : name]".
bool IsFrameLine(const std::string& line) {
  if (line.size() < 4 || line.front() != '[' || line.back() != ']') return false;
  size_t position = 1;
  // A try that fails halfway may already have moved the position, which is why the source form
  // below sets it anew from its own searches.
  if (TakeText(line, position, "0x") && Take(line, position, 16, kHexDigits) && TakeText(line, position, " (")) {
    return line.find("):  : ", position) != std::string::npos;
  }
  // Traced with "[/a/b.cpp (12): f(int)]": close is 13, open is 9, so the position becomes 11 and
  // 13 - 9 - 2 = 2 digits must end exactly at close. Taking the first "): " keeps parentheses of
  // the function name out, and searching backwards from there lets a folder name hold " (".
  const size_t close = line.find("): ");
  const size_t open = line.rfind(" (", close);
  if (close == std::string::npos || open == std::string::npos) return false;
  position = open + 2;
  return Take(line, position, close - open - 2, "0123456789") && position == close;
}

// The lines after "Modules:" up to the end of the text area.
std::vector<std::string> ModuleLines(const std::string& page) {
  std::vector<std::string> lines;
  // The line breaks on both sides make sure that "Modules:" is a whole line and not part of a
  // name.
  size_t position = page.find("\r\nModules:\r\n");
  const size_t end = page.find("</textarea>");
  if (position == std::string::npos || end == std::string::npos) return lines;
  // The heading is 12 characters long: two line breaks of 2 and 8 for "Modules:".
  position += 12;
  while (position < end) {
    const size_t lineEnd = page.find("\r\n", position);
    // Text without a line break before the end of the text area is not taken as a module line.
    if (lineEnd == std::string::npos || lineEnd > end) break;
    lines.push_back(page.substr(position, lineEnd - position));
    position = lineEnd + 2;
  }
  return lines;
}

// "0x<16 hex> 0x<8 or more hex> path".
bool IsModuleLine(const std::string& line) {
  size_t position = 0;
  if (!TakeText(line, position, "0x") || !Take(line, position, 16, kHexDigits) || !TakeText(line, position, " 0x") ||
      !Take(line, position, 8, kHexDigits)) {
    return false;
  }
  while (position < line.size() && std::strchr(kHexDigits, line[position])) ++position;
  // The loop above has taken the digits beyond the eighth, so a size such as 0x123456789 passes
  // too. A blank and at least one character of path must follow.
  return TakeText(line, position, " ") && position < line.size();
}

// A program folder holding a copy of a victim, and optionally the stand-in tool and
// settings; the tool copies the page to out/.
class CrashVictimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(ProgramFolder());
    fs::create_directories(OutFolder());
    // Starts out empty and stands in for the user's config folder, so settings of the person
    // running the tests cannot reach the page.
    fs::create_directories(scratch_ / "config");
  }

  fs::path ProgramFolder() const { return scratch_ / "program"; }
  fs::path OutFolder() const { return scratch_ / "out"; }
  fs::path CopiedPage() const { return OutFolder() / "pellex.htm"; }

  // Copies the victim, so that the folder of the running program is the scratch folder and the
  // page and tool are looked for there. copy_file throws when the target exists, so a test that
  // runs one victim several times installs it once and keeps the returned path.
  fs::path InstallVictim(const fs::path& built, bool withTool = true) {
    const fs::path program = ProgramFolder() / built.filename();
    fs::copy_file(built, program);
    if (withTool) fs::copy_file(CRASH_STUB_PELLEX_PATH, ProgramFolder() / "Pellex");
    return program;
  }

  VictimRun Run(const fs::path& program, const std::string& mode,
                std::map<std::string, std::string> environment = {}) {
    // emplace leaves a key alone that is already there, so these are defaults that a test can
    // override: with DISPLAY passed as ":99" that value stays, and the other variables still get
    // theirs here.
    environment.emplace("ORVANE_WRITABLE_DIR", "");
    environment.emplace("DISPLAY", "");
    environment.emplace("WAYLAND_DISPLAY", "");
    environment.emplace("XDG_CONFIG_HOME", (scratch_ / "config").string());
    environment.emplace("ORVANE_STUB_PELLEX_OUT", OutFolder().string());
    // Lets the Qt victim start without a display server.
    environment.emplace("QT_QPA_PLATFORM", "offscreen");
    std::vector<std::string> arguments;
    // An empty mode means no argument at all, not an empty one; the Qt victim is started that way.
    if (!mode.empty()) arguments.push_back(mode);
    return RunVictim(program, arguments, environment, kTimeLimitSeconds);
  }

  // The other fields mean something only once the victim has ended, so that is asserted first. The
  // ASSERT leaves just this helper: the calling test goes on, and for that reason checks for
  // itself that the page exists where it matters.
  static void ExpectCrashExit(const VictimRun& run) {
    ASSERT_TRUE(run.ended) << "the victim hung; standard error:\n" << run.standardError;
    EXPECT_TRUE(run.exited) << "ended by signal " << run.endSignal << "\n" << run.standardError;
    EXPECT_EQ(run.exitStatus, crashreport::kCrashExitStatus) << run.standardError;
  }

  testsupport::ScratchDir scratch_;
};

struct FaultCase {
  // Passed to the victim as its one argument and also used to name the test.
  const char* mode;
  // Eight lower-case hex digits without 0x, as they are compared as text.
  const char* exceptionCode;
  const char* function;    // as the page shows it, escaped
  int framesToSearch;      // the function is among this many innermost frames
  const char* lineMarker;  // the fault's source line, when the frame must name it
};

// gtest finds this through the type's namespace, so it has to stay beside FaultCase. It makes a
// failure show the mode.
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.mode; }

class CrashVictimFaultTest : public CrashVictimTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CrashVictimFaultTest, PageHoldsTheReportAndIsGoneAfterTheTool) {
  const FaultCase& fault = GetParam();
  const fs::path program = InstallVictim(CRASH_VICTIM_PATH);
  const VictimRun run = Run(program, fault.mode);
  ExpectCrashExit(run);

  ASSERT_TRUE(fs::exists(CopiedPage())) << "the tool saw no page\n" << run.standardError;
  // The copy in the out folder shows that the page existed while the tool ran, so its absence here
  // means it was removed afterwards.
  EXPECT_FALSE(fs::exists(ProgramFolder() / "pellex.htm")) << "the page was left behind";
  const std::string note = ReadText(OutFolder() / "tool-run.txt");
  EXPECT_TRUE(Contains(note, "cwd=" + ProgramFolder().string() + "\n")) << note;
  EXPECT_TRUE(Contains(note, "arguments=0\n")) << note;

  const std::string page = ReadText(CopiedPage());
  // The text area: version line, exception code and address.
  const std::string textArea = "<textarea rows=\"14\" name=\"Pellex\" cols=\"46\">";
  size_t position = page.find(textArea);
  ASSERT_NE(position, std::string::npos) << page;
  position += textArea.size();
  // Each step starts where the one before it stopped, so this also proves that nothing stands
  // between the opening tag, the version line and the exception code.
  EXPECT_TRUE(TakeText(page, position, "Version " ORVANE_VERSION_TEXT " Building Date:") &&
              Take(page, position, 6, "0123456789") && TakeText(page, position, "\r\nException Code:0x"))
      << page.substr(0, 3000);
  EXPECT_EQ(page.substr(position, 8), fault.exceptionCode);
  position += 8;
  EXPECT_TRUE(TakeText(page, position, "\r\nException Address:0x") && Take(page, position, 16, kHexDigits) &&
              TakeText(page, position, "\r\n"))
      << page.substr(0, 3000);
  EXPECT_TRUE(Contains(page, "\r\n" + kAsterisks + "\r\n"));
  // Together with the line above, this fixes the length of the row: one asterisk more would match
  // here.
  EXPECT_FALSE(Contains(page, kAsterisks + "*"));

  const std::vector<std::string> frames = FrameLines(page);
  ASSERT_FALSE(frames.empty()) << page;
  EXPECT_LE(frames.size(), 128u);
  bool named = false;
  // Most faults must name the function in the innermost frame. For abort the search covers 8
  // frames, because the signal is raised inside the C library and its frames come before
  // victim::AbortNow(). The second bound covers a walk with fewer frames than that.
  for (int i = 0; i < fault.framesToSearch && i < static_cast<int>(frames.size()); ++i) {
    named = named || Contains(frames[i], fault.function);
  }
  EXPECT_TRUE(named) << "innermost frames:\n" << frames[0] << "\n" << (frames.size() > 1 ? frames[1] : "");
  if (fault.lineMarker) {
    // Looked up by the marker's text in the victim's source, so the expected number follows when
    // lines move.
    const int line = crashtest::LineOfMarker(CRASH_VICTIM_SOURCE, fault.lineMarker);
    ASSERT_GT(line, 0);
    // Compares the whole line, which needs the path in CRASH_VICTIM_SOURCE to be spelled as in the
    // victim's debug information.
    EXPECT_EQ(frames[0], "[" CRASH_VICTIM_SOURCE " (" + std::to_string(line) + "): " + fault.function + "]");
  }
  // Every frame line is one of the two forms of a frame.
  for (const std::string& frame : frames) EXPECT_TRUE(IsFrameLine(frame)) << frame;

  const std::vector<std::string> modules = ModuleLines(page);
  ASSERT_FALSE(modules.empty()) << page;
  bool programListed = false;
  bool libcListed = false;
  for (const std::string& module : modules) {
    EXPECT_TRUE(IsModuleLine(module)) << module;
    // The blank in front makes the match cover the full path, not the end of a longer one.
    programListed = programListed || module.ends_with(" " + program.string());
    libcListed = libcListed || module.ends_with("/libc.so.6");
  }
  EXPECT_TRUE(programListed);
  EXPECT_TRUE(libcListed);
  // "</html>" and its line break are 9 characters. The size test comes first because the
  // subtraction is unsigned and would wrap on a shorter page.
  EXPECT_TRUE(page.size() > 10 && page.compare(page.size() - 9, 9, "</html>\r\n") == 0);

  // The same report on standard error, plain.
  EXPECT_TRUE(Contains(run.standardError, "Orvane encounters error, program will be terminated."));
  // Standard error ends its lines with a bare line feed, where the page has CRLF.
  EXPECT_TRUE(Contains(run.standardError, std::string("Exception Code:0x") + fault.exceptionCode + "\n"));
  EXPECT_TRUE(Contains(run.standardError, kAsterisks + "\n"));
  EXPECT_TRUE(Contains(run.standardError, "Modules:\n"));
}

// How the expected lines were made: the function names are what the demangler gives
// for the victim's functions; the codes are those of the same faults on Windows.
INSTANTIATE_TEST_SUITE_P(
    Faults, CrashVictimFaultTest,
    ::testing::Values(FaultCase{"null-write", "c0000005", "victim::WriteThroughNull()", 1, "FAULT LINE: null-write"},
                      FaultCase{"divide", "c0000094", "victim::DivideByZero(int)", 1, "FAULT LINE: divide"},
                      FaultCase{"abort", "40000015", "victim::AbortNow()", 8, nullptr},
                      FaultCase{"overflow", "c00000fd", "victim::RecurseForever(int)", 1, nullptr},
                      FaultCase{"null-call", "c0000005", "victim::CallThroughNull()", 1, nullptr},
                      FaultCase{"illegal", "c000001d", "victim::ExecuteTrap()", 1, nullptr},
                      FaultCase{"bus", "c0000006", "victim::ReadPastMappedFile()", 1, nullptr},
                      FaultCase{"wild-stack", "c000001d", "victim::FaultWithWildStackPointer()", 1, nullptr},
                      FaultCase{"template", "c0000005",
                                "void victim::FaultIn&lt;victim::Holder&lt;int&gt; &gt;()", 1, nullptr}),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
      // gtest accepts only letters, digits and underscores in these names, so "null-write" becomes
      // "null_write". The modes have to stay distinct after the change.
      std::string name = info.param.mode;
      for (char& c : name) {
        if (c == '-') c = '_';
      }
      return name;
    });

TEST_F(CrashVictimTest, RunawayRecursionReportsItsInnermostFramesOnly) {
  const VictimRun run = Run(InstallVictim(CRASH_VICTIM_PATH), "overflow");
  ExpectCrashExit(run);
  const std::vector<std::string> frames = FrameLines(ReadText(CopiedPage()));
  // The recursion goes far deeper than 128 calls, so this exact count shows where the walk stops.
  // That every line names the recursive function shows that the innermost end was kept and not the
  // outer one with main.
  ASSERT_EQ(frames.size(), 128u);
  for (const std::string& frame : frames) EXPECT_TRUE(Contains(frame, "victim::RecurseForever(int)")) << frame;
}

TEST_F(CrashVictimTest, StackTooDamagedToFollowEndsTheWalkNotTheReport) {
  const VictimRun run = Run(InstallVictim(CRASH_VICTIM_PATH), "wild-stack");
  ExpectCrashExit(run);
  const std::vector<std::string> frames = FrameLines(ReadText(CopiedPage()));
  // The faulting function is known from the program counter alone; its caller would have to be
  // read through the damaged stack pointer. So one named frame is the full result, and the report
  // is still finished.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(Contains(frames[0], ": victim::FaultWithWildStackPointer()]")) << frames[0];
}

TEST_F(CrashVictimTest, SeveralThreadsFaultingAtOnceGiveOneReport) {
  const VictimRun run = Run(InstallVictim(CRASH_VICTIM_PATH), "threads");
  ExpectCrashExit(run);
  EXPECT_TRUE(fs::exists(CopiedPage()));
  size_t reports = 0;
  // Counts the reports by their heading on standard error. A second report there would show that a
  // second thread got through as well.
  for (size_t at = run.standardError.find("Exception Code:"); at != std::string::npos;
       at = run.standardError.find("Exception Code:", at + 1)) {
    ++reports;
  }
  EXPECT_EQ(reports, 1u) << run.standardError;
}

TEST_F(CrashVictimTest, LoaderLockHeldByAnotherThreadLeavesAddressesOnlyButNoHang) {
  const VictimRun run = Run(InstallVictim(CRASH_VICTIM_PATH), "loader-lock");
  ExpectCrashExit(run);
  const std::string page = ReadText(CopiedPage());
  const size_t address = page.find("Exception Address:0x");
  ASSERT_NE(address, std::string::npos) << run.standardError;
  const std::vector<std::string> frames = FrameLines(page);
  ASSERT_FALSE(frames.empty());
  // The heading "Exception Address:0x" is 20 characters long, so the 16 digits start at address +
  // 20. The innermost frame must be that same address, with one blank each in place of the module
  // and the name, since neither can be looked up while the lock is held.
  EXPECT_EQ(frames[0], "[0x" + page.substr(address + 20, 16) + " ( ):  :  ]");
  for (const std::string& frame : frames) EXPECT_TRUE(IsFrameLine(frame)) << frame;
}

TEST_F(CrashVictimTest, SymbolWithAngleBracketsIsEscapedInThePageOnly) {
  const VictimRun run = Run(InstallVictim(CRASH_VICTIM_PATH), "template");
  ExpectCrashExit(run);
  const std::string page = ReadText(CopiedPage());
  const std::string textArea = page.substr(page.find("cols=\"46\">"));
  // The part examined begins with the end of the opening tag, which holds a '>' but no '<', so a
  // '<' found here could only come from the report itself.
  EXPECT_FALSE(Contains(textArea.substr(0, textArea.find("</textarea>")), "<"));
  EXPECT_TRUE(Contains(run.standardError, "void victim::FaultIn<victim::Holder<int> >()"));
}

TEST_F(CrashVictimTest, WithoutTheToolThePageStaysWhereStandardErrorSays) {
  const fs::path program = InstallVictim(CRASH_VICTIM_PATH, /*withTool=*/false);
  const VictimRun run = Run(program, "null-write");
  ExpectCrashExit(run);
  const fs::path page = ProgramFolder() / "pellex.htm";
  // The message has to give the full path, as it is all that tells the user where the page is when
  // no tool shows it.
  EXPECT_TRUE(Contains(run.standardError, "The crash report is kept in " + page.string() + "\n")) << run.standardError;
  ASSERT_TRUE(fs::exists(page));
  const std::string text = ReadText(page);
  EXPECT_TRUE(Contains(text, "Exception Code:0xc0000005\r\n"));
  EXPECT_TRUE(Contains(text, "</html>\r\n"));
  EXPECT_TRUE(fs::is_empty(OutFolder()));
  EXPECT_TRUE(Contains(run.standardError, "Version " ORVANE_VERSION_TEXT " Building Date:"));
  EXPECT_TRUE(Contains(run.standardError, "Exception Code:0xc0000005\n"));
  // A write through a null pointer faults at address 0, and the address is padded to 16 digits.
  EXPECT_TRUE(Contains(run.standardError, "Access Address:0x0000000000000000\n"));
  EXPECT_TRUE(Contains(run.standardError, ": victim::WriteThroughNull()]\n"));
}

TEST_F(CrashVictimTest, WithoutTheToolADesktopSessionOpensThePageWithItsDefaultHandler) {
  // A stand-in xdg-open that writes down its arguments.
  const fs::path bin = scratch_ / "bin";
  fs::create_directories(bin);
  const fs::path arguments = OutFolder() / "xdg-open.txt";
  // Writes each argument on a line of its own, so the comparison below with one path and one line
  // feed also proves that there was exactly one argument.
  testsupport::WriteWholeFile(bin / "xdg-open",
                              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + arguments.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  const fs::path page = ProgramFolder() / "pellex.htm";
  const fs::path program = InstallVictim(CRASH_VICTIM_PATH, /*withTool=*/false);
  // One variable per round, while Run gives the other its default, so each of them has to be
  // enough to count as a desktop session.
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    SCOPED_TRACE(variable);
    // Both files are left over from the round before and would let the second round pass without
    // doing anything. In the first round there is nothing to remove, which fs::remove accepts.
    fs::remove(arguments);
    fs::remove(page);
    const VictimRun run = Run(program, "divide", {{variable, ":99"}, {"PATH", path}});
    ExpectCrashExit(run);
    EXPECT_TRUE(fs::exists(page));
    EXPECT_EQ(ReadText(arguments), page.string() + "\n") << run.standardError;
  }
}

TEST_F(CrashVictimTest, FaultSignalsSentByKillNameNoAccessAddress) {
  const fs::path program = InstallVictim(CRASH_VICTIM_PATH);
  for (const char* mode : {"kill-segv", "kill-bus"}) {
    SCOPED_TRACE(mode);
    // Clears the copy of the previous round, so the page read below comes from this run.
    fs::remove(CopiedPage());
    const VictimRun run = Run(program, mode);
    ExpectCrashExit(run);
    const std::string page = ReadText(CopiedPage());
    EXPECT_TRUE(Contains(page, "Exception Code:0x")) << run.standardError;
    // A signal sent by kill carries the sender's data and not a fault address, so a line with an
    // address would show a number without meaning. The rest of the report must still be there.
    EXPECT_FALSE(Contains(page, "Access Address")) << page;
    EXPECT_FALSE(Contains(run.standardError, "Access Address")) << run.standardError;
    EXPECT_TRUE(Contains(run.standardError, "*********************************\n"));
  }
}

TEST_F(CrashVictimTest, PageGoesToTheWritableFolderAndTheToolStartsThere) {
  // The test does not make this folder, so the run has to create it before it can write the page.
  const fs::path writable = scratch_ / "writable";
  const VictimRun run = Run(InstallVictim(CRASH_VICTIM_PATH), "null-write", {{"ORVANE_WRITABLE_DIR", writable.string()}});
  ExpectCrashExit(run);
  ASSERT_TRUE(fs::exists(CopiedPage())) << run.standardError;
  EXPECT_TRUE(Contains(ReadText(OutFolder() / "tool-run.txt"), "cwd=" + writable.string() + "\n"));
  // The page must be gone from the folder it was written to and must not have been put beside the
  // program either.
  EXPECT_FALSE(fs::exists(writable / "pellex.htm"));
  EXPECT_FALSE(fs::exists(ProgramFolder() / "pellex.htm"));
}

TEST_F(CrashVictimTest, NoWritableFolderMeansNoPageAndNoToolButTheReportOnStandardError) {
  // A folder below a regular file can never be made.
  testsupport::WriteWholeFile(scratch_ / "plain-file", std::string("x"));
  const VictimRun run =
      Run(InstallVictim(CRASH_VICTIM_PATH), "divide", {{"ORVANE_WRITABLE_DIR", (scratch_ / "plain-file" / "sub").string()}});
  ExpectCrashExit(run);
  EXPECT_TRUE(fs::is_empty(OutFolder())) << "the tool ran without a page";
  EXPECT_TRUE(Contains(run.standardError, "Exception Code:0xc0000094\n"));
  EXPECT_TRUE(Contains(run.standardError, ": victim::DivideByZero(int)]\n"));
}

TEST_F(CrashVictimTest, SettingsFillTheFormEscapedAndTheUserFileOverridesTheProgramFile) {
  const fs::path program = InstallVictim(CRASH_VICTIM_PATH);
  // The URL holds '&', '"', '<' and '>', each of which has to come out escaped in the action
  // attribute.
  testsupport::WriteWholeFile(ProgramFolder() / "CrashReport.conf",
                              std::string("ReportUrl=https://report.example/send?a=1&b=\"x\"<y>\n"
                                          "SupportAddress=shipped@example.org\n"));
  fs::create_directories(scratch_ / "config" / "Orvane");
  // Sets one of the two keys, so the page must take the address from here and the URL from the
  // program's file.
  testsupport::WriteWholeFile(scratch_ / "config" / "Orvane" / "CrashReport.conf",
                              std::string("SupportAddress=help&desk@example.org\n"));
  const VictimRun run = Run(program, "null-write");
  ExpectCrashExit(run);
  const std::string page = ReadText(CopiedPage());
  EXPECT_TRUE(Contains(page, "<form method=\"post\" enctype=\"multipart/form-data\" "
                             "action=\"https://report.example/send?a=1&amp;b=&quot;x&quot;&lt;y&gt;\">"));
  EXPECT_TRUE(Contains(page, "<input type=\"hidden\" name=\"sendtoemail\" value=\"help&amp;desk@example.org\">"));
  EXPECT_TRUE(Contains(page, "<input type=\"hidden\" name=\"subject\" value=\"Orvane v" ORVANE_VERSION_TEXT
                             " Bug Report\">"));
}

TEST_F(CrashVictimTest, BodyThatEndsNormallyGivesItsResultAndNoReport) {
  const VictimRun run = Run(InstallVictim(CRASH_VICTIM_PATH), "return");
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.exited);
  // The result of the guarded body has to come through as the exit status, with no page, tool or
  // report on the way.
  EXPECT_EQ(run.exitStatus, 7);
  EXPECT_TRUE(fs::is_empty(OutFolder()));
  EXPECT_FALSE(Contains(run.standardError, "Exception Code"));
}

#ifdef CRASH_VICTIM_QT_PATH
TEST_F(CrashVictimTest, FaultInAWidgetEventHandlerIsReportedAndNoWindowFollows) {
  const VictimRun run = Run(InstallVictim(CRASH_VICTIM_QT_PATH), "");
  ExpectCrashExit(run);
  ASSERT_TRUE(fs::exists(CopiedPage())) << run.standardError;
  const std::string page = ReadText(CopiedPage());
  EXPECT_TRUE(Contains(page, "Exception Code:0xc0000005\r\n"));
  const std::vector<std::string> frames = FrameLines(page);
  // The faulting function, the event handler that called it and at least one frame of Qt below
  // them.
  ASSERT_GE(frames.size(), 3u);
  EXPECT_TRUE(Contains(frames[0], "victim::FaultFromTimer()")) << frames[0];
  bool handlerFrame = false;
  bool qtFrame = false;
  for (const std::string& frame : frames) {
    // Between the handler and the program's start lie frames whose number depends on the Qt build,
    // so the two are looked for anywhere in the walk.
    handlerFrame = handlerFrame || Contains(frame, "victim::FaultingWidget::timerEvent(QTimerEvent*)");
    qtFrame = qtFrame || Contains(frame, "libQt6Core.so");
  }
  EXPECT_TRUE(handlerFrame);
  EXPECT_TRUE(qtFrame);
  // Cut down to the module list, so that a frame naming the same library cannot satisfy the check.
  EXPECT_TRUE(Contains(page.substr(page.find("Modules:")), "libQt6Widgets.so"));
  EXPECT_FALSE(fs::exists(ProgramFolder() / "pellex.htm"));
}
#endif

}  // namespace
