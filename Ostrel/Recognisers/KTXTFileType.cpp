// Plain text: a run of printable ASCII bytes (and TAB, LF, CR) that starts at a sector
// start, sector after sector, up to its first byte that is not text.
#include <array>
#include <cstdint>
#include <cstring>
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

// Length of the run of text bytes at the start of data. Eight bytes at a time while all
// of them are printable (20 to 7F); TAB, LF and CR go one by one.
uint32_t TextRun(const uint8_t* data, uint32_t size) {
  constexpr uint64_t kHigh = 0x8080808080808080u;
  constexpr uint64_t kToPrintable = 0x6060606060606060u;
  uint32_t run = 0;
  while (run < size) {
    for (uint64_t word; size - run >= 8; run += 8) {
      std::memcpy(&word, data + run, 8);
      // Below 80 each, so no byte carries into the next; 60 more sets bit 7 from 20 on.
      if ((word & kHigh) != 0 || ((word + kToPrintable) & kHigh) != kHigh) break;
    }
    if (run == size || !kTextBytes[data[run]]) break;
    ++run;
  }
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
