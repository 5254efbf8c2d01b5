// The fixed texts of the crash page: the head, which ends inside the open text area
// that holds the report, and the tail. Both are made once at start, with the settings
// and the version already in them, so the fault handler only writes them out.
#pragma once

#include <string>

#include "crashreport/CrashSettings.h"

namespace crashreport {

// "Version <version> Building Date:YYMMDD", without a line break.
std::string CrashVersionLine();

// "Orvane v<version> Bug Report", the subject field of the form.
std::string CrashReportSubject();

// The page up to and including the text area's start tag; the settings' values are
// HTML-escaped into the form's attributes.
std::string CrashPageHead(const CrashSettings& settings);

// The page from the end of the text area to the end of the document.
std::string CrashPageTail();

}  // namespace crashreport
