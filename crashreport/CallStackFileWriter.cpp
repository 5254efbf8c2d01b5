/*
 * Passes each line the walker emits to WriteReportLine with both descriptors; no caller's search
 * folders are given.
 */
#include "crashreport/CallStackFileWriter.h"

#include "crashreport/ReportLine.h"

namespace crashreport {

CCallStackFileWriter::CCallStackFileWriter(int pageFd, int echoFd)
    : CCallStackWalker(kCallStackBuildSearchPath, nullptr), pageFd_(pageFd), echoFd_(echoFd) {}

void CCallStackFileWriter::EmitLine(const char* text) { WriteReportLine(pageFd_, echoFd_, text); }

}  // namespace crashreport
