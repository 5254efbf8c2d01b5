// HTML documents in 8-bit text or UTF-16 with a byte-order mark: after leading white
// space the text starts with "<!DOCTYPE HTML" or "<HTML". The end tag "</HTML>" is
// looked for in the opening window first; otherwise the file stays open, sector by
// sector, until a sector holds it.
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/MarkupText.h"
#include "Recognisers/WalkCreators.h"
#include "Trace/RawTrace.h"

namespace {

constexpr int64_t kThreshold = 256;
constexpr uint32_t kLeadingChars = 128;
constexpr std::string_view kDoctype = "<!DOCTYPE HTML";
constexpr std::string_view kStartTag = "<HTML";
constexpr std::string_view kEndTag = "</HTML>";
// The start tag's ">" is looked for below this index, the end tag starts below the other.
constexpr uint32_t kStartTagEnd = 2048;
constexpr uint32_t kEndTagStartEnd = 4089;

constexpr StreamingRule kRule = {nullptr, kThreshold, nullptr};

class KHTMLFileType final : public KStreamingFileType {
 public:
  KHTMLFileType() : KStreamingFileType(kRawTypeHTML, kRule) {}

  int32_t Initiate() noexcept override {
    m_bUnicode = 0;
    return KStreamingFileType::Initiate();
  }

 protected:
  bool HasEndStep() const override { return true; }

  void ScanSector(const Sector& sector, IRawFoundFileSink* sink) override {
    bool utf16 = false;
    const HeaderVerdict verdict = TestDocument(sector, &utf16);
    if (verdict.IsHeader()) {
      if (IsInFile()) RAW_TRACE_GOTO("KHTMLFileType::ScanThisFileType");
      HeaderStep(sector, verdict, sink);
      m_bUnicode = utf16 ? 1 : 0;
    }
    if (IsInFile()) EndStep(sector, sink);
  }

  void EndStep(const Sector& sector, IRawFoundFileSink* sink) override {
    if (FindTagInSector(sector.bytes, kEndTag, m_bUnicode != 0, true) < 0) {
      AddAccumulated(sector.bytes.size());
      return;
    }
    ReportSized(sink, GetStartSector(), int64_t(sector.number - GetStartSector() + 1) * sector.bytes.size());
    CloseFile();
  }

 private:
  // Sized with the size the opening window gives, 0 when the end tag is not in it.
  HeaderVerdict TestDocument(const Sector& sector, bool* utf16) {
    const MarkupText text = MarkupText::OfSector(sector.bytes);
    const int64_t k = text.FirstNonBlankIs('<', kLeadingChars);
    if (k < 0) return HeaderVerdict::NotHeader();
    const auto at = static_cast<uint32_t>(k);
    std::string_view tag = kDoctype;
    if (!text.MatchesAt(at, tag, true)) tag = kStartTag;
    if (!text.MatchesAt(at, tag, true)) return HeaderVerdict::NotHeader();
    const std::string matched = text.ToUtf8(at, static_cast<uint32_t>(tag.size()));
    if (text.IsUtf16())
      RawTrace("It may be an UNICODE HTML file, start with %s\r\n", matched.c_str());
    else
      RawTrace("It may be an ANSI HTML file, start with %s\r\n", matched.c_str());

    if (!m_Window.IsUsable()) return HeaderVerdict::NotHeader();
    const MarkupText window = m_Window.Load(sector.block, sector.number, text.IsUtf16());
    const int64_t close = window.FindBefore(at + 4, kStartTagEnd, '>', '<');
    if (close < 0) return HeaderVerdict::NotHeader();
    *utf16 = text.IsUtf16();
    const int64_t j = window.FindText(static_cast<uint32_t>(close + 1), kEndTagStartEnd, kEndTag, true);
    if (j < 0) return HeaderVerdict::Sized(0);
    // The tag and two bytes of line end; in UTF-16 the mark, the tag and three units.
    return HeaderVerdict::Sized(text.IsUtf16() ? 2 * j + 22 : j + 9);
  }

  int32_t m_bUnicode = 0;
  MarkupWindow m_Window;
};

}  // namespace

IRawFileType* CreateHTMLFileType() { return new (std::nothrow) KHTMLFileType(); }
