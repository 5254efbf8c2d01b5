// The crash page: written by WriteCrashReport from the fault handler, shown (or sent) by
// the separate report tool "Pellex", then deleted; kept when the tool cannot start.
#pragma once

#include <ucontext.h>

#include <cstdint>
#include <string>

namespace crashreport {

inline constexpr const char* kCrashPageName = "pellex.htm";
inline constexpr const char* kReportToolName = "Pellex";

// What the fault handler knows of the fault.
struct CrashContext {
  int signal = 0;
  int signalCode = 0;                // si_code
  uint32_t exceptionCode = 0;        // ExceptionCodeForSignal
  uint64_t exceptionAddress = 0;     // the faulting instruction
  uint64_t accessAddress = 0;        // si_addr of SIGSEGV and SIGBUS raised by the system
  const ucontext_t* context = nullptr;
};

// Where the page and the tool are, decided at start.
struct CrashReportPaths {
  std::string pagePath;    // empty when no folder can be written
  std::string toolPath;    // the tool beside the program
  std::string toolFolder;  // the tool's working folder: the page's folder
};
CrashReportPaths DecideCrashReportPaths();

// Prepares everything WriteCrashReport needs (paths, settings, the page's fixed head
// and tail, the tool's start-up, the walker's buffers), so it allocates nothing itself.
// Later calls do nothing.
void PrepareCrashPage();

// Writes the page and the report on standard error, runs the tool and waits for it,
// deletes the page. Without the tool the page stays: its path is said on standard
// error and, in a desktop session (DISPLAY or WAYLAND_DISPLAY set), xdg-open shows it. Allocates nothing and takes no locks: callable from the handler of
// a fault signal. Returns 1.
int WriteCrashReport(const CrashContext& crash);

}  // namespace crashreport
