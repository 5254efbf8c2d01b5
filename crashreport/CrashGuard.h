// The guard around the program's run: a fault signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) raised while the guarded body runs writes the crash report (the page
// "pellex.htm", shown by the report tool "Pellex" beside the program, and the same
// report on standard error) and then ends the process with kCrashExitStatus, without
// returning to the body and without showing any further window.
//
// Use from the program's start-up code:
//
//   crashreport::PrepareCrashReport();            // once, early, single-threaded
//   return crashreport::RunGuarded(RunMainWindow, &app);
//
// The program must be linked with -rdynamic (CMake: ENABLE_EXPORTS ON), so the dynamic
// symbol table names its own functions for the report.
#pragma once

namespace crashreport {

// Exit status after a crash report.
inline constexpr int kCrashExitStatus = 70;
// Exit status when the report itself faults: the process ends at once.
inline constexpr int kSecondFaultExitStatus = 71;

// Prepares at start everything the report needs, so the fault handler neither allocates
// nor takes locks: the page's and the tool's paths, the settings, the page's fixed head
// and tail, the walker's buffers, the alternate signal stack. Later calls do nothing.
void PrepareCrashReport();

// Installs the fault handlers on an alternate signal stack (so a stack overflow is
// reported too), runs body(data), puts the previous handlers back and returns body's
// result. Prepares first when PrepareCrashReport was not called.
int RunGuarded(int (*body)(void*), void* data);

}  // namespace crashreport
