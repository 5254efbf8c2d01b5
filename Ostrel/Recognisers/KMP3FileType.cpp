// MPEG-1 Layer III audio, with or without a leading ID3v2 tag. The frames are walked
// from the first one; the size is the frame count times the first frame's length, plus
// a trailing tag and a margin. The sectors of a reported file are remembered, so that
// frames inside it that happen to start a sector are not reported as files again.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "Reader/KRawFileReader.h"
#include "Recognisers/ByteOrder.h"
#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/WalkCreators.h"
#include "Trace/RawTrace.h"

namespace {

constexpr int64_t kThreshold = 16384;
constexpr uint32_t kWindowBytes = 65536;
constexpr uint32_t kTagBytes = 128;
constexpr int64_t kWalkLimit = 0x4000000;
constexpr uint32_t kMaxFrames = 30000;
constexpr uint32_t kMinFrames = 512;
constexpr int64_t kMargin = 4096;
constexpr uint32_t kSyncMask = 0xFFE00000;
constexpr int32_t kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1};
constexpr int32_t kSampleRates[3] = {44100, 48000, 32000};

constexpr StreamingRule kRule = {nullptr, kThreshold, nullptr};

// The sectors [start, end) of the last file reported by any MP3 recogniser of this
// plug-in; empty when start == end.
struct ReportedRange {
  int64_t start = 0;
  int64_t end = 0;
  bool StrictlyHolds(int64_t sector) const { return start < sector && sector < end; }
};
ReportedRange g_LastReported;

class KMP3FileType final : public KStreamingFileType {
 public:
  KMP3FileType() : KStreamingFileType(kRawTypeMP3, kRule), m_pWindow(new (std::nothrow) uint8_t[kWindowBytes]) {}

  // A new scan (or a scan that ended) forgets the files of the last one: the range
  // must not hide headers of another medium at the same sectors.
  int32_t Initiate() noexcept override {
    g_LastReported = ReportedRange{};
    return KStreamingFileType::Initiate();
  }

 protected:
  void ScanSector(const Sector& sector, IRawFoundFileSink* sink) override {
    const SectorView& s = sector.bytes;
    const bool tagged = s.size() >= 3 && s.Matches(0, "ID3");
    const bool framed = s.size() >= 3 && s.Byte(0) == 0xFF && s.Byte(1) == 0xFB;
    if (!tagged && !framed) return;
    const auto start = static_cast<int64_t>(sector.number);
    if (g_LastReported.StrictlyHolds(start) || !m_pWindow) return;

    KRawFileReader reader(sector.block, sector.number);
    int64_t first = 0;
    if (tagged) {
      first = FindFirstFrame(reader);
      if (first <= 0) return;
    }
    uint32_t frames = 0;
    int64_t size = WalkFrames(reader, first, &frames);
    if (frames < kMinFrames) return;
    const int64_t tag = framed ? TrailingTagBytes(reader, size) : 0;
    size += tag;
    if (size < kThreshold) return;

    const int64_t sectorSize = s.size();
    g_LastReported = {start, start + (size - tag + sectorSize - 1) / sectorSize};
    RawTrace("FileSize:%u, frames=%u.\r\n", static_cast<uint32_t>(size + kMargin), frames);
    HeaderStep(sector, HeaderVerdict::Sized(size + kMargin), sink);
  }

 private:
  // Offset of the first frame after an ID3v2 tag: the first FF FB from offset 128 on.
  // 0 when there is none, or when it is right at offset 128.
  int64_t FindFirstFrame(KRawFileReader& reader) {
    uint8_t* window = m_pWindow.get();
    std::memset(window, 0, kWindowBytes);
    reader.Seek(kTagBytes);
    reader.Read(window, kWindowBytes);
    for (uint32_t j = 0; j + 2 < kWindowBytes; ++j) {
      if (window[j] == 0xFF && window[j + 1] == 0xFB) return j == 0 ? 0 : kTagBytes + j;
    }
    return 0;
  }

  // The running size after the frames from offset first: every frame adds the first
  // frame's length, while the walk moves on by each frame's own length.
  static int64_t WalkFrames(KRawFileReader& reader, int64_t first, uint32_t* frames) {
    int64_t size = first;
    int64_t firstLength = 0;
    int32_t sampleRate = 0;
    reader.Seek(static_cast<uint32_t>(first));
    while (*frames < kMaxFrames && size < kWalkLimit) {
      uint8_t bytes[4];
      if (!reader.Read(bytes, sizeof(bytes))) break;
      const uint32_t header = LoadU32BE(bytes);
      if ((header & kSyncMask) != kSyncMask) break;
      const int32_t bitrate = kBitrates[header >> 12 & 15];
      const uint32_t rateIndex = header >> 10 & 3;
      if (rateIndex == 3) {
        if (*frames == 0) break;
      } else {
        sampleRate = kSampleRates[rateIndex];
      }
      const int32_t length = 144000 * bitrate / sampleRate + int32_t(header >> 9 & 1);
      if (*frames == 0) firstLength = length;
      size += firstLength;
      if (length < 4) break;
      ++*frames;
      reader.Skip(length - 4);
    }
    return size;
  }

  // Bytes to add for an ID3 tag after the frames: from the end of the frames to the
  // tag, and 128 more. 0 when none lies in the 64 KiB after them.
  int64_t TrailingTagBytes(KRawFileReader& reader, int64_t end) {
    if (end < 0 || end > int64_t(UINT32_MAX)) return 0;
    uint8_t* window = m_pWindow.get();
    std::memset(window, 0, kWindowBytes);
    reader.Seek(static_cast<uint32_t>(end));
    if (!reader.Read(window, kWindowBytes)) return 0;
    for (uint32_t j = 0; j + 3 < kWindowBytes; ++j) {
      if (window[j] == 'I' && window[j + 1] == 'D' && window[j + 2] == '3') return j + kTagBytes;
    }
    return 0;
  }

  std::unique_ptr<uint8_t[]> m_pWindow;
};

}  // namespace

IRawFileType* CreateMP3FileType() { return new (std::nothrow) KMP3FileType(); }
