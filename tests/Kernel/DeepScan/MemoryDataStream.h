// A scan-result byte stream in memory: what was written can be read back, cut short.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "Kernel/Base/Serializable.h"

namespace deepscantest {

// Reads and writes keep separate places: Write appends at the end, while m_nPosition moves only
// with Read and never passes the size, so the subtraction in Read can't wrap.
class MemoryDataStream final : public IDataStream {
 public:
  MemoryDataStream() = default;
  explicit MemoryDataStream(std::vector<u8> bytes) : m_Bytes(std::move(bytes)) {}

  const std::vector<u8>& Bytes() const { return m_Bytes; }

  // A short read still returns 1; the caller learns of the end from done, as when 10 bytes are
  // asked for and 4 remain.
  int Read(void* buffer, u32 length, u32* done) override {
    const size_t n = std::min<size_t>(length, m_Bytes.size() - m_nPosition);
    if (n > 0) std::memcpy(buffer, m_Bytes.data() + m_nPosition, n);
    m_nPosition += n;
    if (done) *done = static_cast<u32>(n);
    return 1;
  }
  int Write(const void* buffer, u32 length, u32* done) override {
    const u8* p = static_cast<const u8*>(buffer);
    m_Bytes.insert(m_Bytes.end(), p, p + length);
    if (done) *done = length;
    return 1;
  }

 private:
  std::vector<u8> m_Bytes;
  size_t m_nPosition = 0;
};

}  // namespace deepscantest
