#include "Kernel/Base/BufferedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Reads until length bytes arrived or the file ended; -1 on error.
ssize_t ReadFully(int fd, u8* data, size_t length) {
  size_t total = 0;
  while (total < length) {
    ssize_t got = ::read(fd, data + total, length - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      return total ? static_cast<ssize_t>(total) : -1;
    }
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(total);
}

}  // namespace

KBufferedFile::KBufferedFile() { m_Buffer.Allocate(kBufferSize); }

KBufferedFile::~KBufferedFile() {
  Close();
  m_Buffer.Free();
}

int KBufferedFile::Open(const std::string& path, int forWrite) {
  Close();
  int flags = forWrite ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDWR;
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  m_hFile = fd;
  m_strPath = path;
  m_bWriteMode = forWrite ? 1 : 0;
  m_nPosition = 0;
  m_nLimit = forWrite ? kBufferSize : 0;
  m_bWriteFailed = 0;
  return 1;
}

int KBufferedFile::WriteToFile(const u8* data, size_t length) {
  size_t total = 0;
  while (total < length) {
    ssize_t put = ::write(m_hFile, data + total, length - total);
    if (put < 0) {
      if (errno == EINTR) continue;
      m_bWriteFailed = 1;
      return 0;
    }
    total += static_cast<size_t>(put);
  }
  return 1;
}

int KBufferedFile::Read(void* buffer, u32 length, u32* done) {
  if (done) *done = 0;
  if (!IsOpen() || m_bWriteMode) return 0;
  u8* out = static_cast<u8*>(buffer);
  if (!m_Buffer.GetData()) {
    ssize_t got = ReadFully(m_hFile, out, length);
    if (got < 0) return 0;
    if (done) *done = static_cast<u32>(got);
    return 1;
  }
  u32 moved = 0;
  while (moved < length) {
    if (m_nPosition == m_nLimit) {
      m_nPosition = 0;
      ssize_t got = ReadFully(m_hFile, m_Buffer.GetData(), kBufferSize);
      m_nLimit = got > 0 ? static_cast<int>(got) : 0;
      if (m_nLimit == 0) break;
    }
    u32 n = std::min<u32>(length - moved, static_cast<u32>(m_nLimit - m_nPosition));
    std::memcpy(out + moved, m_Buffer.GetAt(m_nPosition), n);
    m_nPosition += static_cast<int>(n);
    moved += n;
  }
  if (done) *done = moved;
  return 1;
}

int KBufferedFile::Write(const void* buffer, u32 length, u32* done) {
  if (done) *done = 0;
  if (!IsOpen() || !m_bWriteMode) return 0;
  const u8* in = static_cast<const u8*>(buffer);
  if (!m_Buffer.GetData()) {
    if (!WriteToFile(in, length)) return 0;
    if (done) *done = length;
    return 1;
  }
  u32 moved = 0;
  while (moved < length) {
    if (m_nPosition > 0 && m_nPosition == m_nLimit) {
      if (!WriteToFile(m_Buffer.GetData(), static_cast<size_t>(m_nPosition))) {
        if (done) *done = moved;
        return 0;
      }
      m_nPosition = 0;
    }
    u32 n = std::min<u32>(length - moved, static_cast<u32>(m_nLimit - m_nPosition));
    std::memcpy(m_Buffer.GetAt(m_nPosition), in + moved, n);
    m_nPosition += static_cast<int>(n);
    moved += n;
  }
  if (done) *done = moved;
  return 1;
}

int KBufferedFile::Flush() {
  if (!IsOpen() || !m_bWriteMode) return 1;
  int ok = 1;
  if (m_nPosition > 0) ok = WriteToFile(m_Buffer.GetData(), static_cast<size_t>(m_nPosition));
  m_nPosition = 0;
  m_nLimit = kBufferSize;
  return ok && !m_bWriteFailed;
}

int KBufferedFile::Close() {
  if (!IsOpen()) return 1;
  int ok = Flush();
  if (m_bWriteMode && ::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS) ok = 0;
  if (::close(m_hFile) != 0 && m_bWriteMode) ok = 0;
  m_hFile = -1;
  m_nPosition = 0;
  m_nLimit = 0;
  return ok;
}
