#include "crashreport/CallStackFileWriter.h"

#include "crashreport/ReportLine.h"

namespace crashreport {

CCallStackFileWriter::CCallStackFileWriter(int pageFd, int echoFd)
    : CCallStackWalker(0x3F, nullptr), pageFd_(pageFd), echoFd_(echoFd) {}

void CCallStackFileWriter::EmitLine(const char* text) { WriteReportLine(pageFd_, echoFd_, text); }

}  // namespace crashreport
