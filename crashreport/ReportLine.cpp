/*
 * Writes the page copy first and ignores its result, so a failed page write still leaves the echo.
 */
#include "crashreport/ReportLine.h"

#include "crashreport/SignalSafeText.h"

namespace crashreport {

void WriteReportLine(int pageFd, int echoFd, std::string_view text) {
  if (pageFd >= 0) {
    WriteHtmlEscaped(pageFd, text);
    WriteAll(pageFd, "\r\n");
  }
  if (echoFd >= 0) {
    WriteAll(echoFd, text);
    WriteAll(echoFd, "\n");
  }
}

}  // namespace crashreport
