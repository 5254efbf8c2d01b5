// XML documents in 8-bit text or UTF-16 with a byte-order mark: after leading white
// space, a version 1.0 declaration and then the root element. The root element's
// closing tag ends the file: it is looked for in the opening window first; otherwise
// the file stays open, sector by sector, until a sector holds it.
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/MarkupText.h"
#include "Recognisers/WalkCreators.h"
#include "Trace/RawTrace.h"

namespace {

constexpr int64_t kThreshold = 256;
constexpr uint32_t kLeadingChars = 128;
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"";
constexpr uint32_t kDeclarationEnd = 2048;
constexpr uint32_t kRootStartEnd = 3072;
constexpr uint32_t kStartTagEnd = 4090;
constexpr uint32_t kTagBufferBytes = 256;
// Closing tags that fit their buffers: "</", the name, ">" and, in 8-bit text, a
// terminating zero. A longer root name is not taken for a header.
constexpr uint32_t kMaxNameChars8 = kTagBufferBytes - 4;
constexpr uint32_t kMaxNameChars16 = kTagBufferBytes / 2 - 3;

constexpr StreamingRule kRule = {nullptr, kThreshold, nullptr};

class KXMLFileType final : public KStreamingFileType {
 public:
  KXMLFileType() : KStreamingFileType(kRawTypeXML, kRule) {}

  int32_t Initiate() noexcept override {
    m_bUnicode = 0;
    std::memset(m_EndTag, 0, sizeof(m_EndTag));
    std::memset(m_EndTagW, 0, sizeof(m_EndTagW));
    m_nEndTagLen = 0;
    return KStreamingFileType::Initiate();
  }

 protected:
  bool HasEndStep() const override { return true; }

  void ScanSector(const Sector& sector, IRawFoundFileSink* sink) override {
    const HeaderVerdict verdict = TestDocument(sector);
    if (verdict.IsHeader()) {
      if (IsInFile()) RAW_TRACE_GOTO("KXMLFileType::ScanThisFileType");
      HeaderStep(sector, verdict, sink);
    }
    if (IsInFile()) EndStep(sector, sink);
  }

  void EndStep(const Sector& sector, IRawFoundFileSink* sink) override {
    const uint8_t* tag = m_bUnicode ? m_EndTagW : m_EndTag;
    const uint32_t bytes = static_cast<uint32_t>(m_nEndTagLen) * (m_bUnicode ? 2 : 1);
    if (FindBytesInSector(sector.bytes, tag, bytes) < 0) {
      AddAccumulated(sector.bytes.size());
      return;
    }
    ReportSized(sink, GetStartSector(), int64_t(sector.number - GetStartSector() + 1) * sector.bytes.size());
    CloseFile();
  }

 private:
  // Sized with the size the opening window gives, 0 when the closing tag is not in it.
  // An accepted header stores its closing tag and encoding.
  HeaderVerdict TestDocument(const Sector& sector) {
    const MarkupText text = MarkupText::OfSector(sector.bytes);
    const int64_t k = text.FirstNonBlankIs('<', kLeadingChars);
    if (k < 0 || !text.MatchesAt(static_cast<uint32_t>(k), kDeclaration, false)) return HeaderVerdict::NotHeader();
    if (!m_Window.IsUsable()) return HeaderVerdict::NotHeader();
    const bool utf16 = text.IsUtf16();
    const MarkupText window = m_Window.Load(sector.block, sector.number, utf16);

    const int64_t declared = window.FindBefore(static_cast<uint32_t>(k + 8), kDeclarationEnd, '>', '<');
    if (declared < 0) return HeaderVerdict::NotHeader();
    const int64_t root = window.FindBefore(static_cast<uint32_t>(declared + 1), kRootStartEnd, '<', '>');
    if (root < 0) return HeaderVerdict::NotHeader();
    const auto r = static_cast<uint32_t>(root);

    // The name runs from r + 1 up to the first space or ">".
    uint32_t nameEnd = r + 1;
    for (;; ++nameEnd) {
      if (nameEnd >= window.Length()) return HeaderVerdict::NotHeader();
      const uint16_t c = window.At(nameEnd);
      if (c == ' ' || c == '>') break;
      if (c == '<' || c == '\r' || c == '\n' || c == '\t') return HeaderVerdict::NotHeader();
    }
    const uint32_t nameChars = nameEnd - (r + 1);
    if (nameChars > (utf16 ? kMaxNameChars16 : kMaxNameChars8)) return HeaderVerdict::NotHeader();
    const int64_t opened = window.FindBefore(r + 2, kStartTagEnd, '>', '<');
    if (opened < 0) return HeaderVerdict::NotHeader();

    StoreClosingTag(window, r + 1, nameChars);
    const uint8_t* tag = m_bUnicode ? m_EndTagW : m_EndTag;
    const auto length = static_cast<uint32_t>(m_nEndTagLen);
    const int64_t j =
        window.FindBytes(static_cast<uint32_t>(opened + 1), MarkupWindow::kChars - length, tag, length * window.UnitBytes());
    if (j < 0) return HeaderVerdict::Sized(0);
    return HeaderVerdict::Sized(utf16 ? 2 + 2 * (j + length) : j + length + 2);
  }

  // "</", the name's characters as they are stored, ">".
  void StoreClosingTag(const MarkupText& window, uint32_t name, uint32_t nameChars) {
    const uint32_t unit = window.UnitBytes();
    uint8_t* tag = unit == 2 ? m_EndTagW : m_EndTag;
    std::memset(tag, 0, kTagBufferBytes);
    uint32_t at = 0;
    auto put = [&](uint8_t ascii) {
      tag[at] = ascii;
      at += unit;
    };
    put('<');
    put('/');
    std::memcpy(tag + at, window.BytesAt(name), uint64_t(nameChars) * unit);
    at += nameChars * unit;
    put('>');
    m_nEndTagLen = static_cast<int32_t>(nameChars + 3);
    m_bUnicode = unit == 2 ? 1 : 0;
  }

  int32_t m_bUnicode = 0;
  uint8_t m_EndTag[kTagBufferBytes] = {};
  // UTF-16 little-endian.
  uint8_t m_EndTagW[kTagBufferBytes] = {};
  int32_t m_nEndTagLen = 0;
  MarkupWindow m_Window;
};

}  // namespace

IRawFileType* CreateXMLFileType() { return new (std::nothrow) KXMLFileType(); }
