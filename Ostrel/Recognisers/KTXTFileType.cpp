// Plain text: a run of printable ASCII bytes (and TAB, LF, CR) that starts at a sector
// start, sector after sector, up to its first byte that is not text.
#include <array>
#include <cstdint>
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/WalkCreators.h"

namespace {

constexpr int64_t kThreshold = 256;

constexpr std::array<bool, 256> MakeTextBytes() {
  std::array<bool, 256> text{};
  for (int b = 0x20; b <= 0x7F; ++b) text[size_t(b)] = true;
  text['\t'] = text['\n'] = text['\r'] = true;
  return text;
}
constexpr std::array<bool, 256> kTextBytes = MakeTextBytes();

constexpr uint32_t kChunk = 64;

// True when all kChunk bytes are text. No early exit, so the compiler can test many
// bytes at once.
bool ChunkIsText(const uint8_t* p) {
  uint8_t bad = 0;
  for (uint32_t i = 0; i < kChunk; ++i) {
    const uint8_t b = p[i];
    bad |= uint8_t((b >= 0x80) | ((b < 0x20) & (b != '\t') & (b != '\n') & (b != '\r')));
  }
  return bad == 0;
}

// Length of the run of text bytes at the start of data: whole chunks while they are
// text, then byte by byte up to the first byte that is not.
uint32_t TextRun(const uint8_t* data, uint32_t size) {
  uint32_t run = 0;
  while (size - run >= kChunk && ChunkIsText(data + run)) run += kChunk;
  while (run < size && kTextBytes[data[run]]) ++run;
  return run;
}

constexpr StreamingRule kRule = {nullptr, kThreshold, nullptr};

class KTXTFileType final : public KStreamingFileType {
 public:
  KTXTFileType() : KStreamingFileType(kRawTypeTXT, kRule) {}

 protected:
  void ScanSector(const Sector& sector, IRawFoundFileSink* sink) override {
    const uint8_t* data = sector.bytes.data();
    const uint32_t size = sector.bytes.size();
    if (!data || size == 0) return;
    if (!kTextBytes[data[0]]) {
      Close(sink);
      return;
    }
    if (!IsInFile()) OpenFile(sector.number);
    const uint32_t run = TextRun(data, size);
    AddAccumulated(run);
    if (run < size) Close(sink);
  }

 private:
  void Close(IRawFoundFileSink* sink) {
    if (!IsInFile()) return;
    ReportSized(sink, GetStartSector(), GetAccumulated());
    CloseFile();
  }
};

}  // namespace

IRawFileType* CreateTXTFileType() { return new (std::nothrow) KTXTFileType(); }
