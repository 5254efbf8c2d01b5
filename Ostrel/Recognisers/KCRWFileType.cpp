// Canon CRW (CIFF) raw images. The header gives no length: the file stays open sector
// by sector until a sector shows one of the texts the camera writes near the end of
// its files; from there the root directory of the heap is searched, which closes the
// file: a u16 entry count, 10-byte entries, then the u32 offset of the directory
// itself relative to the root heap at file offset 26.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "Reader/KRawFileReader.h"
#include "Recognisers/ByteOrder.h"
#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/WalkCreators.h"
#include "Trace/RawTrace.h"

namespace {

constexpr int64_t kThreshold = 512;
constexpr uint32_t kWindowBytes = 65536;
// Candidate directories start below this offset of the window.
constexpr uint32_t kSearchEnd = 65000;
constexpr uint32_t kHeapStart = 26;
constexpr uint16_t kRawDataTag = 0x2005;
constexpr uint16_t kMinEntries = 2;
constexpr uint16_t kMaxEntries = 5;
constexpr std::string_view kEndTexts[] = {"CRW:EOS", "CMOS RAW IMAGE", "Canon EOS", "Firmware Version"};

HeaderVerdict TestCRWHeader(const SectorView& sector) {
  if (sector.size() <= 16 || !sector.Matches(0, "II\x1A\0\0\0HEAPCCDR")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Unsized();
}

constexpr StreamingRule kRule = {TestCRWHeader, kThreshold, nullptr};

// True when text occurs at an offset x of the sector with x + its length below the
// sector's size.
bool HoldsText(const SectorView& sector, std::string_view text) {
  if (sector.size() <= text.size()) return false;
  const uint8_t* data = sector.data();
  const uint32_t last = sector.size() - static_cast<uint32_t>(text.size());
  for (uint32_t x = 0; x < last; ++x) {
    const void* hit = std::memchr(data + x, text[0], last - x);
    if (!hit) return false;
    x = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - data);
    if (std::memcmp(data + x, text.data(), text.size()) == 0) return true;
  }
  return false;
}

class KCRWFileType final : public KStreamingFileType {
 public:
  KCRWFileType() : KStreamingFileType(kRawTypeCRW, kRule), m_pWindow(new (std::nothrow) uint8_t[kWindowBytes]) {}

 protected:
  bool HasEndStep() const override { return true; }

  void EndStep(const Sector& sector, IRawFoundFileSink* sink) override {
    bool endText = false;
    for (std::string_view text : kEndTexts) endText = endText || HoldsText(sector.bytes, text);
    if (!endText) {
      AddAccumulated(sector.bytes.size());
      return;
    }
    const int64_t size = FindRootDirectory(sector);
    if (size >= 0) ReportSized(sink, GetStartSector(), size);
    CloseFile();
  }

 private:
  // The file's size when the root directory lies in the 64 KiB from this sector on,
  // else -1.
  int64_t FindRootDirectory(const Sector& sector) {
    if (!m_pWindow) return -1;
    uint8_t* window = m_pWindow.get();
    // Bytes a failed read did not deliver are zeros: no directory is made of them.
    std::memset(window, 0, kWindowBytes);
    KRawFileReader reader(sector.block, sector.number);
    reader.Read(window, kWindowBytes);
    const int64_t here = GetAccumulated();
    for (uint32_t g = 0; g < kSearchEnd; ++g) {
      const uint16_t entries = LoadU16LE(window + g);
      if (entries < kMinEntries || entries > kMaxEntries) continue;
      const uint8_t* first = window + g + 2;
      const uint32_t stored = LoadU32LE(first + 10 * entries);
      const int64_t own = here + g - kHeapStart;
      for (uint16_t j = 0; j < entries; ++j) {
        if (LoadU16LE(first + 10 * j) != kRawDataTag) continue;
        if (int64_t(stored) == own) return here + g + 10 * entries + 6;
        RawTrace("%u vs %u\r\n", stored, static_cast<uint32_t>(own));
      }
    }
    return -1;
  }

  std::unique_ptr<uint8_t[]> m_pWindow;
};

}  // namespace

IRawFileType* CreateCRWFileType() { return new (std::nothrow) KCRWFileType(); }
