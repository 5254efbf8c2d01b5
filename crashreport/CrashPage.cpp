/*
 * Builds the HTML that surrounds a crash report as two halves of one document. The first half
 * stops inside a text area and the second resumes at that area's closing tag, so neither is
 * complete alone, and a change to the nesting in one needs the matching change in the other.
 * PrepareCrashPage calls these functions ahead of a fault, because joining std::string values can
 * use the heap; WriteCrashReport later writes the stored head, the report lines and the stored
 * tail, in that order.
 */
#include "crashreport/CrashPage.h"

#include "ProgramVersion.h"
#include "crashreport/SignalSafeText.h"

namespace crashreport {

// Starts from a std::string so that each + joins text, since two bare string literals cannot be
// added. WriteCrashReport passes the result to WriteReportLine as the first report line after the
// head.
std::string CrashVersionLine() {
  return std::string("Version ") + ORVANE_VERSION_TEXT + " Building Date:" + ORVANE_BUILD_DATE_TEXT;
}

std::string CrashReportSubject() {
  return std::string("Orvane v") + ORVANE_VERSION_TEXT + " Bug Report";
}

// Leaves open, from the outside in, the outer table's cell, the form, a div, the inner table's
// cell and the text area; CrashPageTail closes them in reverse.
std::string CrashPageHead(const CrashSettings& settings) {
  // The page's own text is UTF-8, like every text of the program on this platform.
  std::string head =
      "<html>\r\n"
      "\r\n"
      "<head>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
      "<meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n"
      "<title></title>\r\n"
      "</head>\r\n"
      "\r\n"
      "<body topmargin=\"0\" leftmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\r\n"
      "\r\n"
      "<div align=\"left\">\r\n"
      "\t<table border=\"0\" width=\"481\" height=\"400\" id=\"table1\" align=\"left\" cellspacing=\"1\">\r\n"
      "\t\t<!-- MSTableType=\"nolayout\" -->\r\n"
      "\t\t<tr>\r\n"
      "\t\t\t<td bgcolor=\"#000000\">\r\n"
      "\t\t\t<p align=\"center\"><font color=\"#FFFFFF\" face=\"Arial\" size=\"5\">Error</font></td>\r\n"
      "\t\t</tr>\r\n"
      "\t\t<tr>\r\n"
      "\t\t\t<td>\r\n"
      "\t\t\t<p align=\"center\" style=\"margin-top: 5px; margin-bottom: 5px\"><b>"
      "<font face=\"Tahoma\" size=\"2\">Orvane encounters error, program will be terminated.</font></b></td>\r\n"
      "\t\t</tr>\r\n"
      "\t\t<tr>\r\n"
      "\t\t\t<td>\r\n"
      "\t\t\t<p style=\"margin-top: 5px; margin-bottom: 10px; margin-left: 10px\">"
      "<font face=\"Tahoma\" size=\"2\">The following information are the running log of\r\n"
      "\t\t\tOrvane, it could help us to solve this bug quickly and\r\n"
      "\t\t\teasily.</font></td>\r\n"
      "\t\t</tr>\r\n"
      "\t\t<tr>\r\n"
      "\t\t\t<td>\r\n";
  // The value sits between double quotes, so an unescaped quote in the setting would end the
  // attribute early and break the form.
  head += "\t\t\t<form method=\"post\" enctype=\"multipart/form-data\" action=\"" +
          EscapeHtml(settings.reportUrl) + "\">\r\n";
  head += "\t\t\t\t<input type=\"hidden\" name=\"subject\" value=\"" + EscapeHtml(CrashReportSubject()) +
          "\">\r\n";
  head += "\t\t\t\t<input type=\"hidden\" name=\"sendtoemail\" value=\"" +
          EscapeHtml(settings.supportAddress) + "\">\r\n";
  // The text ends exactly at the start tag: spaces or tabs after it would show in the text area
  // and be submitted with the report.
  head +=
      "\t\t\t\t<div align=\"center\">\r\n"
      "\t\t\t\t<table border=\"0\" width=\"89%\" id=\"table2\">\r\n"
      "\t\t\t\t\t<tr>\r\n"
      "\t\t\t\t\t\t<td colspan=\"3\">\r\n"
      "\t\t\t\t\t\t<p align=\"center\"><textarea rows=\"14\" name=\"Pellex\" cols=\"46\">";
  return head;
}

std::string CrashPageTail() {
  // The closing tag has to come first, as markup ahead of it would count as report text.
  std::string tail =
      "</textarea></td>\r\n"
      "\t\t\t\t\t</tr>\r\n"
      "\t\t\t\t\t<tr>\r\n"
      "\t\t\t\t\t\t<td width=\"22%\">\r\n"
      "\t\t\t\t\t\t<p align=\"right\"><font face=\"Tahoma\" size=\"2\">Your Email:</font></td>\r\n"
      "\t\t\t\t\t\t<td width=\"55%\"><input type=\"text\" name=\"mailfrom\" size=\"36\" style=\"float: left\"></td>\r\n"
      "\t\t\t\t\t\t<td width=\"21%\"><font face=\"Tahoma\" size=\"2\">(optional)</font></td>\r\n"
      "\t\t\t\t\t</tr>\r\n"
      "\t\t\t\t\t<tr>\r\n"
      "\t\t\t\t\t\t<td colspan=\"3\">\r\n"
      "\t\t\t\t\t\t<p align=\"center\"><font face=\"Tahoma\" size=\"2\">"
      "(Please enter your email if you need our responding.)</font></td>\r\n"
      "\t\t\t\t\t</tr>\r\n"
      "\t\t\t\t\t<tr>\r\n"
      "\t\t\t\t\t\t<td colspan=\"3\">&nbsp;</td>\r\n"
      "\t\t\t\t\t</tr>\r\n"
      "\t\t\t\t\t<tr>\r\n"
      "\t\t\t\t\t\t<td colspan=\"3\">\r\n"
      "\t\t\t\t\t\t<p align=\"right\"><input type=\"submit\" value=\"Send bug report\" name=\"submit\" id=\"Submit1\"></td>\r\n"
      "\t\t\t\t\t</tr>\r\n"
      "\t\t\t\t</table>\r\n"
      "\t\t\t\t</div>\r\n"
      "\t\t\t</form>\r\n"
      "\t\t\t</td>\r\n"
      "\t\t</tr>\r\n";
  // The form's row is closed by now but the outer table is not, so these blank rows extend that
  // table below the form.
  for (int row = 0; row < 4; ++row) {
    tail += "\t\t<tr>\r\n\t\t\t<td>&nbsp;</td>\r\n\t\t</tr>\r\n";
  }
  tail +=
      "\t</table>\r\n"
      "</div>\r\n"
      "\r\n"
      "</body>\r\n"
      "\r\n"
      "</html>\r\n";
  return tail;
}

}  // namespace crashreport
