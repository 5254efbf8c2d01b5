#include "Kernel/Stream/KMemoryFileStream.h"

#include <climits>
#include <cstring>

KMemoryFileStream::KMemoryFileStream(const std::string& name, IVolumeIO* volume)
    : m_pVolume(volume) {
  SetName(name);
}

int KMemoryFileStream::SetData(const void* source, i64 length) {
  // The byte buffer counts in int: a longer length must be refused here rather than
  // cut down on its way into Allocate.
  if (length < 0 || length > INT_MAX) return 0;
  if (length > 0 && !source) return 0;
  if (!m_Data.Allocate(static_cast<int>(length))) {
    // The old bytes went with the failed allocation; a size that still promised
    // them would lead reads out of the buffer.
    SetFileSize(0);
    return 0;
  }
  if (length > 0) std::memcpy(m_Data.GetData(), source, static_cast<size_t>(length));
  SetFileSize(length);
  return 1;
}

int KMemoryFileStream::Read(void* buffer, u64 length, u64* done) {
  if (!buffer) return kStreamError;
  int result = kStreamSuccess;
  const u64 position = static_cast<u64>(GetPosition());
  const u64 size = static_cast<u64>(GetFileSize());
  const u64 left = position < size ? size - position : 0;
  if (length > left) {
    length = left;
    result = kStreamOutOfRange;
  }
  if (length > 0) {
    std::memcpy(buffer, m_Data.GetData() + position, static_cast<size_t>(length));
    Seek(kSeekFromCurrent, static_cast<i64>(length), nullptr);
  }
  if (done) *done = length;
  return result;
}
