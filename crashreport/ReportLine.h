// One line of the report text, written twice: HTML-escaped with CRLF into the crash
// page's text area, and plain with LF to a second file (standard error), so the report
// survives even when the page does not.
#pragma once

#include <string_view>

namespace crashreport {

// Either descriptor may be -1 (that copy is skipped).
void WriteReportLine(int pageFd, int echoFd, std::string_view text);

}  // namespace crashreport
