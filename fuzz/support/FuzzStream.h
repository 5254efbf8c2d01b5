// A scan-result stream over the fuzz input: reads deliver what is left, short at the
// end; writes go to a growing buffer, so what was loaded can be saved and loaded again.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "Kernel/Base/Serializable.h"

namespace fuzzing {

class FuzzStream final : public IDataStream {
 public:
  FuzzStream(const u8* data, size_t size) : m_Bytes(data, data + size) {}
  FuzzStream() = default;

  int Read(void* buffer, u32 length, u32* done) override {
    const size_t n = std::min<size_t>(length, m_Bytes.size() - m_nPosition);
    if (n) std::memcpy(buffer, m_Bytes.data() + m_nPosition, n);
    m_nPosition += n;
    if (done) *done = static_cast<u32>(n);
    return 1;
  }
  int Write(const void* buffer, u32 length, u32* done) override {
    const u8* bytes = static_cast<const u8*>(buffer);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
    if (done) *done = length;
    return 1;
  }

  const std::vector<u8>& Bytes() const { return m_Bytes; }

 private:
  std::vector<u8> m_Bytes;
  size_t m_nPosition = 0;
};

}  // namespace fuzzing
