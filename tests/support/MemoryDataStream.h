// An IDataStream over bytes in memory, for tests of what objects save and load.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "Kernel/Base/Serializable.h"

namespace testsupport {

class MemoryDataStream : public IDataStream {
 public:
  MemoryDataStream() = default;
  explicit MemoryDataStream(std::vector<u8> bytes) : m_Bytes(std::move(bytes)) {}

  int Read(void* buffer, u32 length, u32* done) override {
    const size_t left = m_Bytes.size() - m_nPosition;
    const u32 n = static_cast<u32>(std::min<size_t>(length, left));
    if (n) std::memcpy(buffer, m_Bytes.data() + m_nPosition, n);
    m_nPosition += n;
    m_nRead += n;
    if (done) *done = n;
    return 1;
  }

  // Accepts bytes until the write limit is reached; a write that crosses it is short.
  int Write(const void* buffer, u32 length, u32* done) override {
    const size_t room = m_nWriteLimit > m_Bytes.size() ? m_nWriteLimit - m_Bytes.size() : 0;
    const u32 n = static_cast<u32>(std::min<size_t>(length, room));
    const u8* bytes = static_cast<const u8*>(buffer);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + n);
    if (done) *done = n;
    return n == length ? 1 : 0;
  }

  void SetWriteLimit(size_t limit) { m_nWriteLimit = limit; }
  const std::vector<u8>& Bytes() const { return m_Bytes; }
  size_t BytesRead() const { return m_nRead; }

 private:
  std::vector<u8> m_Bytes;
  size_t m_nPosition = 0;
  size_t m_nRead = 0;
  size_t m_nWriteLimit = static_cast<size_t>(-1);
};

}  // namespace testsupport
