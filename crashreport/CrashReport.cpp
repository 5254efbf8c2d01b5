#include "crashreport/CrashReport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "crashreport/CallStackFileWriter.h"
#include "crashreport/CrashPage.h"
#include "crashreport/CrashSettings.h"
#include "crashreport/ReportLine.h"
#include "crashreport/SignalSafeText.h"
#include "platform/ProgramPath.h"
#include "platform/WritableFolder.h"

extern char** environ;

namespace crashreport {

namespace {

struct PreparedPage {
  CrashReportPaths paths;
  std::string head;
  std::string tail;
  std::string versionLine;
  posix_spawn_file_actions_t toolActions;
  posix_spawnattr_t toolAttributes;
  char* toolArguments[2];
  // Said on standard error when the tool cannot show the page.
  std::string keptPageLine;
  // "xdg-open" and the page, for a desktop session without the tool.
  std::string opener;
  char* openerArguments[3];
};

// Made once and kept for the life of the process: the handler reads it.
PreparedPage* g_page = nullptr;

constexpr const char* kDesktopOpenerName = "xdg-open";
// The opener gets 50 polls of 0.1 s.
constexpr int kOpenerPolls = 50;
constexpr long kOpenerPollNanoseconds = 100'000'000;

void PrepareToolStart(PreparedPage& page) {
  page.toolArguments[0] = page.paths.toolPath.data();
  page.toolArguments[1] = nullptr;
  posix_spawn_file_actions_init(&page.toolActions);
  if (!page.paths.toolFolder.empty()) {
    posix_spawn_file_actions_addchdir_np(&page.toolActions, page.paths.toolFolder.c_str());
  }
  // The tool starts with no signal blocked and the fault signals at their defaults,
  // whatever state the faulting program was in.
  posix_spawnattr_init(&page.toolAttributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&page.toolAttributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGCHLD, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&page.toolAttributes, &defaults);
  posix_spawnattr_setflags(&page.toolAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

void PrepareOpener(PreparedPage& page) {
  page.keptPageLine = "The crash report is kept in " + page.paths.pagePath + "\n";
  page.opener = kDesktopOpenerName;
  page.openerArguments[0] = page.opener.data();
  page.openerArguments[1] = page.paths.pagePath.data();
  page.openerArguments[2] = nullptr;
}

// False when the tool is missing or could not be started.
bool RunReportTool(PreparedPage& page) {
  if (page.paths.toolPath.empty() || ::access(page.paths.toolPath.c_str(), X_OK) != 0) return false;
  pid_t tool = 0;
  if (posix_spawn(&tool, page.paths.toolPath.c_str(), &page.toolActions, &page.toolAttributes,
                  page.toolArguments, environ) != 0) {
    return false;
  }
  int status = 0;
  while (::waitpid(tool, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

bool HasDesktopSession() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = ::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// Hands the page to the desktop's default handler. The opener may stay until the
// browser it started ends, so it gets a short while to finish and is then left alone.
void OpenOnDesktop(PreparedPage& page) {
  pid_t opener = 0;
  if (posix_spawnp(&opener, page.opener.c_str(), nullptr, &page.toolAttributes, page.openerArguments, environ) != 0) {
    return;
  }
  const timespec pause = {0, kOpenerPollNanoseconds};
  for (int poll = 0; poll < kOpenerPolls; ++poll) {
    int status = 0;
    const pid_t ended = ::waitpid(opener, &status, WNOHANG);
    if (ended == opener || (ended < 0 && errno != EINTR)) return;
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

CrashReportPaths DecideCrashReportPaths() {
  CrashReportPaths paths;
  const std::string programFolder = platform::FolderOfPath(platform::GetProgramPath());
  if (!programFolder.empty()) paths.toolPath = programFolder + kReportToolName;
  // The page goes where the program may write (its own folder when it can), and the
  // tool starts in that folder, where it finds the page by name.
  const std::string pageFolder = platform::GetWritableProgramFolder();
  if (!pageFolder.empty()) {
    paths.pagePath = pageFolder + "/" + kCrashPageName;
    paths.toolFolder = pageFolder;
  }
  return paths;
}

void PrepareCrashPage() {
  if (g_page) return;
  auto* page = new PreparedPage();
  page->paths = DecideCrashReportPaths();
  const CrashSettings settings = LoadCrashSettings(CrashSettingsFiles());
  page->head = CrashPageHead(settings);
  page->tail = CrashPageTail();
  page->versionLine = CrashVersionLine();
  PrepareToolStart(*page);
  PrepareOpener(*page);
  PrepareCallStackWalker();
  g_page = page;
}

int WriteCrashReport(const CrashContext& crash) {
  if (!g_page) return 1;  // nothing prepared: nothing can be written safely
  PreparedPage& page = *g_page;
  const int echo = STDERR_FILENO;
  WriteAll(echo, "\nOrvane encounters error, program will be terminated.\n");

  const int pageFd = page.paths.pagePath.empty()
                         ? -1
                         : ::open(page.paths.pagePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (pageFd >= 0) WriteAll(pageFd, page.head);

  WriteReportLine(pageFd, echo, page.versionLine);
  char buffer[128];
  FixedText line(buffer, sizeof(buffer));
  line.Append("Exception Code:0x").AppendHex(crash.exceptionCode, 8);
  WriteReportLine(pageFd, echo, line.view());
  line.Clear();
  line.Append("Exception Address:0x").AppendHex(crash.exceptionAddress, 16);
  WriteReportLine(pageFd, echo, line.view());
  if ((crash.signal == SIGSEGV || crash.signal == SIGBUS) && crash.signalCode > 0) {
    line.Clear();
    line.Append("Access Address:0x").AppendHex(crash.accessAddress, 16);
    WriteReportLine(pageFd, echo, line.view());
  }
  WriteReportLine(pageFd, echo, "*********************************");

  {
    CCallStackFileWriter writer(pageFd, echo);
    writer.WalkCallStack(crash.context);
    WriteReportLine(pageFd, echo, "Modules:");
    char moduleBuffer[kCallStackTextSize + 64];
    for (uint32_t i = 0; i < writer.ModuleCount(); ++i) {
      const CallStackModule& module = writer.Module(i);
      FixedText moduleLine(moduleBuffer, sizeof(moduleBuffer));
      moduleLine.Append("0x").AppendHex(module.base, 16).Append(" 0x").AppendHex(module.size, 8);
      moduleLine.Append(' ').Append(module.path);
      WriteReportLine(pageFd, echo, moduleLine.view());
    }
  }

  if (pageFd < 0) return 1;  // no page: no tool to show it
  WriteAll(pageFd, page.tail);
  ::close(pageFd);

  if (RunReportTool(page)) {
    ::unlink(page.paths.pagePath.c_str());
    return 1;
  }
  // Without the tool the page is all the user has of the report: it stays.
  WriteAll(echo, page.keptPageLine);
  if (HasDesktopSession()) OpenOnDesktop(page);
  return 1;
}

}  // namespace crashreport
