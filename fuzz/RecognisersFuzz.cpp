// Every recogniser the Deep Scan plug-in's factory offers, fed the input as a medium:
// in blocks of 16 sectors from sector 0, in single sectors from sector 5 (so that
// files stay open from block to block), and in blocks stating a sector size other
// than 2048 bytes, which a drive's geometry may claim. Each type's description and
// extension are then copied into a buffer of a size the input's length picks, whose
// last byte must stay as it was, and its remaining slots are called as the host does.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Factory/KRawFileTypeFactory.h"
#include "support/RecogniserRun.h"

namespace {

// The medium: volume sector n is input sector n - leadingSectors; sectors past the
// input (and before it) read as zeros.
class InputVolume final : public IRawScanVolume {
 public:
  InputVolume(const uint8_t* data, size_t size, uint64_t leadingSectors)
      : m_pData(data), m_nSize(size), m_nLeading(leadingSectors) {}
  int32_t ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept override {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i, out += kRawVolumeSectorBytes) {
      std::memset(out, 0, kRawVolumeSectorBytes);
      const uint64_t sector = firstSector + i;
      if (sector < m_nLeading) continue;
      const uint64_t from = (sector - m_nLeading) * kRawVolumeSectorBytes;
      if (from >= m_nSize) continue;
      std::memcpy(out, m_pData + from, std::min<uint64_t>(kRawVolumeSectorBytes, m_nSize - from));
    }
    return 0;
  }

 private:
  const uint8_t* m_pData;
  size_t m_nSize;
  uint64_t m_nLeading;
};

constexpr int32_t kTextSizes = 40;
constexpr char kUntouched = 0x5A;

// The host's buffer for a type's text is exactly size bytes; the type leaves its last
// byte alone.
void CheckTexts(IRawFileType* type, int32_t size) {
  std::vector<char> buffer(static_cast<size_t>(size), kUntouched);
  type->GetDescription(buffer.data(), size);
  if (size > 0 && buffer.back() != kUntouched) std::abort();
  type->GetExtension(buffer.data(), size);
  if (size > 0 && buffer.back() != kUntouched) std::abort();
}

void CallOtherSlots(IRawFileType* type, int64_t maxSize) {
  if (type->SetMaxFileSize(maxSize) != maxSize) std::abort();
  type->Reserved7(0);
  type->Reserved9(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static KRawFileTypeFactory factory;
  // The last partial sector is scanned, zero-filled, whatever size the blocks state.
  std::vector<uint8_t> medium(data, data + size);
  medium.resize(size + 4096);

  InputVolume atZero(medium.data(), size, 0);
  InputVolume atFive(medium.data(), size, 5);
  const uint32_t otherSize = size % 2 ? 512 : 2352;
  for (int32_t i = 0; i < factory.GetCount(); ++i) {
    IRawFileType* type = factory.CreateFileType(i);
    if (!type) continue;
    fuzzing::ScanInBlocks(type, medium.data(), size, &atZero, {0, 2048, 16});
    fuzzing::ScanInBlocks(type, medium.data(), size, &atFive, {5, 2048, 1});
    fuzzing::ScanInBlocks(type, medium.data(), size, &atZero, {0, otherSize, 4});
    CheckTexts(type, static_cast<int32_t>(size % kTextSizes));
    CallOtherSlots(type, static_cast<int64_t>(size));
    type->Release();
  }
  return 0;
}
