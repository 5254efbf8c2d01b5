/*
 * Puts one buffer between the stream calls and the file, used for reading or for writing as Open
 * decides. m_nPosition is the next byte in the buffer; m_nLimit is the end of the bytes fetched
 * when reading, and the full capacity when writing. Written bytes reach the file when a later
 * Write finds the buffer full, or in Flush, which Close calls, so bytes that Write accepted can
 * still fail afterwards.
 */
#include "Kernel/Base/BufferedFile.h"

#include <algorithm>
#include <cstring>

KBufferedFile::KBufferedFile() { m_Buffer.Allocate(kBufferSize); }

KBufferedFile::~KBufferedFile() {
  // Close comes first because its Flush still writes out of m_Buffer.
  Close();
  m_Buffer.Free();
}

int KBufferedFile::Open(const std::string& path, int forWrite) {
  Close();
  int error = 0;
  const platform::FileHandle file =
      forWrite ? platform::CreateOrTruncateFile(path, &error) : platform::OpenFileForReading(path, &error);
  if (file == platform::kInvalidFileHandle) return 0;
  m_hFile = file;
  m_strPath = path;
  m_bWriteMode = forWrite ? 1 : 0;
  m_nPosition = 0;
  // When reading, a limit of 0 equals the position, so the first Read fills the buffer.
  m_nLimit = forWrite ? kBufferSize : 0;
  m_bWriteFailed = 0;
  return 1;
}

int KBufferedFile::WriteToFile(const u8* data, u32 length) {
  u32 written = 0;
  if (platform::WriteFile(m_hFile, data, length, &written) != 0) {
    m_bWriteFailed = 1;
    return 0;
  }
  return 1;
}

i64 KBufferedFile::ReadFromFile(u8* data, u32 length) {
  u32 read = 0;
  if (platform::ReadFile(m_hFile, data, length, &read) != 0 && read == 0) return -1;
  return read;
}

int KBufferedFile::Read(void* buffer, u32 length, u32* done) {
  if (done) *done = 0;
  if (!IsOpen() || m_bWriteMode) return 0;
  u8* out = static_cast<u8*>(buffer);
  // The buffer is null only when its allocation failed; reads then go straight to the file.
  if (!m_Buffer.GetData()) {
    const i64 got = ReadFromFile(out, length);
    if (got < 0) return 0;
    if (done) *done = static_cast<u32>(got);
    return 1;
  }
  u32 moved = 0;
  while (moved < length) {
    if (m_nPosition == m_nLimit) {
      m_nPosition = 0;
      const i64 got = ReadFromFile(m_Buffer.GetData(), kBufferSize);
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
    // A full buffer is written only once more bytes arrive. On failure it stays full, and done
    // counts just the bytes this call copied.
    if (m_nPosition > 0 && m_nPosition == m_nLimit) {
      if (!WriteToFile(m_Buffer.GetData(), static_cast<u32>(m_nPosition))) {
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
  if (m_nPosition > 0) ok = WriteToFile(m_Buffer.GetData(), static_cast<u32>(m_nPosition));
  // The buffer is emptied even after a failed write; m_bWriteFailed carries the failure on to
  // later calls.
  m_nPosition = 0;
  m_nLimit = kBufferSize;
  return ok && !m_bWriteFailed;
}

int KBufferedFile::Close() {
  if (!IsOpen()) return 1;
  int ok = Flush();
  // The sync follows Flush so that it covers the last buffered bytes too.
  if (m_bWriteMode && platform::SyncFile(m_hFile) != 0) ok = 0;
  if (platform::CloseFile(m_hFile) != 0 && m_bWriteMode) ok = 0;
  m_hFile = platform::kInvalidFileHandle;
  m_nPosition = 0;
  m_nLimit = 0;
  return ok;
}
