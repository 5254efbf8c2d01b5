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
    uint32_t run = 1;
    while (run < size && kTextBytes[data[run]]) ++run;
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
