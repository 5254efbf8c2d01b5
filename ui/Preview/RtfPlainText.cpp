#include "ui/Preview/RtfPlainText.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/TextConversion.h"

namespace {

// Groups nested deeper than this are read as if at this depth: no stack grows with
// the input.
constexpr size_t kMaxGroupDepth = 512;

// Windows-1252 for bytes 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// A match needs the exact case and counts only for the first control word of a group. fldinst is
// listed but fldrslt is not, so a field loses its instruction and keeps its visible result.
constexpr std::string_view kSkippedDestinations[] = {
    "fonttbl", "colortbl", "stylesheet", "info",       "pict",   "object", "header",
    "headerl", "headerr",  "headerf",    "footer",     "footerl", "footerr", "footerf",
    "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "listtable",
    "listoverridetable", "rsidtbl", "generator", "fldinst", "filetbl", "revtbl", "pgdsctbl",
    "bkmkstart", "bkmkend", "nonshppict", "userprops", "mmathPr", "xe", "tc"};

void AppendCodePoint(std::string& out, uint32_t cp) {
  // Each \u is read by itself, so half of a surrogate pair stands for no character.
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  platform::AppendUtf8(cp, &out);
}

// 0x93 gives entry 0x13, the left double quote 0x201C; 0xE9 is outside the table and is its own
// code point.
uint32_t FromCp1252(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
  return byte;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct GroupState {
  bool skip = false;
  int unicodeSkip = 1;  // \ucN: characters that stand in for each \u
};

class RtfReader {
 public:
  RtfReader(const char* data, size_t size) : m_pData(data), m_nSize(size) { m_Groups.push_back({}); }

  std::string Read() {
    while (m_nPos < m_nSize) {
      const char c = m_pData[m_nPos++];
      switch (c) {
        case '{':
          OpenGroup();
          break;
        case '}':
          CloseGroup();
          break;
        case '\\':
          ControlSymbolOrWord();
          break;
        case '\r':
        case '\n':
          break;  // line breaks of the file are not text
        default:
          Text(static_cast<unsigned char>(c));
          break;
      }
    }
    return std::move(m_strOut);
  }

 private:
  GroupState& Current() { return m_Groups.back(); }

  void OpenGroup() {
    // Past the limit groups are only counted, so their closing braces are matched to them first
    // and the real stack stays in step.
    if (m_Groups.size() < kMaxGroupDepth) {
      m_Groups.push_back(Current());
    } else {
      ++m_nOverflow;
    }
    m_bGroupStart = true;
  }

  void CloseGroup() {
    if (m_nOverflow > 0) {
      --m_nOverflow;
    } else if (m_Groups.size() > 1) {
      // The bottom state is never popped, so a stray '}' leaves Current() valid.
      m_Groups.pop_back();
    }
    m_bGroupStart = false;
  }

  void Text(unsigned char byte) {
    m_bGroupStart = false;
    if (m_nPendingSkip > 0) {
      --m_nPendingSkip;
      return;
    }
    if (Current().skip) return;
    if (byte < 0x80) {
      if (byte == '\t' || byte >= 0x20) m_strOut += static_cast<char>(byte);
    } else {
      AppendCodePoint(m_strOut, FromCp1252(byte));
    }
  }

  void Emit(uint32_t cp) {
    if (!Current().skip) AppendCodePoint(m_strOut, cp);
  }

  void ControlSymbolOrWord() {
    if (m_nPos >= m_nSize) return;
    const char c = m_pData[m_nPos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++m_nPos;
      ControlSymbol(c);
      return;
    }
    const size_t start = m_nPos;
    while (m_nPos < m_nSize && std::isalpha(static_cast<unsigned char>(m_pData[m_nPos])) && m_nPos - start < 32) {
      ++m_nPos;
    }
    const std::string_view word(m_pData + start, m_nPos - start);
    bool hasParameter = false;
    bool negative = false;
    long parameter = 0;
    if (m_nPos < m_nSize && m_pData[m_nPos] == '-') {
      negative = true;
      ++m_nPos;
    }
    for (int digits = 0; m_nPos < m_nSize && std::isdigit(static_cast<unsigned char>(m_pData[m_nPos])); ++m_nPos) {
      // Digits after the tenth are consumed but not added, which bounds the value while keeping
      // them out of the text.
      if (digits++ < 10) parameter = parameter * 10 + (m_pData[m_nPos] - '0');
      hasParameter = true;
    }
    if (negative) parameter = -parameter;
    // One space ends a control word and belongs to it; a second one is text.
    if (m_nPos < m_nSize && m_pData[m_nPos] == ' ') ++m_nPos;
    ControlWord(word, hasParameter, parameter);
  }

  void ControlSymbol(char c) {
    const bool groupStart = m_bGroupStart;
    m_bGroupStart = false;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Text(static_cast<unsigned char>(c));
        break;
      case '~':
        Emit(0xA0);
        break;
      case '_':
        Emit(0x2011);
        break;
      case '*':
        if (groupStart) Current().skip = true;
        break;
      case '\'': {
        const int high = m_nPos < m_nSize ? HexValue(m_pData[m_nPos]) : -1;
        const int low = m_nPos + 1 < m_nSize ? HexValue(m_pData[m_nPos + 1]) : -1;
        // Without two hex digits the position stays, so what follows is read as ordinary input.
        if (high < 0 || low < 0) break;
        m_nPos += 2;
        if (m_nPendingSkip > 0) {
          --m_nPendingSkip;
          break;
        }
        Emit(FromCp1252(static_cast<unsigned char>(high << 4 | low)));
        break;
      }
      case '\r':
      case '\n':
        Emit('\n');  // "\" before a line break is a paragraph
        break;
      default:
        break;
    }
  }

  void ControlWord(std::string_view word, bool hasParameter, long parameter) {
    const bool groupStart = m_bGroupStart;
    m_bGroupStart = false;
    m_nPendingSkip = 0;
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
      Emit('\n');
    } else if (word == "tab" || word == "cell") {
      Emit('\t');
    } else if (word == "emdash") {
      Emit(0x2014);
    } else if (word == "endash") {
      Emit(0x2013);
    } else if (word == "bullet") {
      Emit(0x2022);
    } else if (word == "lquote") {
      Emit(0x2018);
    } else if (word == "rquote") {
      Emit(0x2019);
    } else if (word == "ldblquote") {
      Emit(0x201C);
    } else if (word == "rdblquote") {
      Emit(0x201D);
    } else if (word == "uc" && hasParameter) {
      Current().unicodeSkip = parameter >= 0 && parameter < 16 ? static_cast<int>(parameter) : 1;
    } else if (word == "u" && hasParameter) {
      // Units above 32767 can be written as negative numbers: -3913 becomes 61623, which is
      // 0xF0B7.
      const long unit = parameter < 0 ? parameter + 65536 : parameter;
      Emit(unit >= 0 && unit <= 0xFFFF ? static_cast<uint32_t>(unit) : 0xFFFD);
      m_nPendingSkip = Current().unicodeSkip;
    } else if (word == "bin" && hasParameter) {
      // Binary data: skipped, as far as the file holds it.
      const size_t left = m_nSize - m_nPos;
      // The payload may contain braces or backslashes that would upset the groups if parsed; the
      // cap keeps m_nPos within the data.
      m_nPos += parameter > 0 ? std::min<size_t>(static_cast<size_t>(parameter), left) : 0;
    } else if (groupStart) {
      // In "{\fonttbl{\f0 Arial;}}body" the flag set here is copied into the inner group, and the
      // outer '}' removes it, leaving "body".
      for (std::string_view skipped : kSkippedDestinations) {
        if (word == skipped) {
          Current().skip = true;
          break;
        }
      }
    }
  }

  const char* m_pData;
  size_t m_nSize;
  size_t m_nPos = 0;
  std::vector<GroupState> m_Groups;
  size_t m_nOverflow = 0;
  bool m_bGroupStart = false;
  int m_nPendingSkip = 0;
  std::string m_strOut;
};

}  // namespace

bool LooksLikeRtf(const char* data, size_t size) {
  static constexpr char kMark[] = "{\\rtf";
  if (size < 5) return false;
  for (size_t i = 0; i < 5; ++i) {
    if (std::tolower(static_cast<unsigned char>(data[i])) != kMark[i]) return false;
  }
  return true;
}

std::string RtfToPlainText(const char* data, size_t size) { return RtfReader(data, size).Read(); }
