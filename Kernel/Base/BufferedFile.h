// The buffered file stream that carries a scan-result file: a 2 MiB buffer in front
// of a file opened once for reading or for writing.
#pragma once

#include <string>

#include "Kernel/Base/ByteBuffer.h"
#include "Kernel/Base/Serializable.h"
#include "platform/Files.h"

class KBufferedFile : public IDataStream {
 public:
  static constexpr int kBufferSize = 0x200000;

  KBufferedFile();
  ~KBufferedFile() override;
  KBufferedFile(const KBufferedFile&) = delete;
  KBufferedFile& operator=(const KBufferedFile&) = delete;

  // forWrite nonzero: create (truncating) for writing; zero: open an existing file for
  // reading only.
  // 1 on success, 0 on failure.
  int Open(const std::string& path, int forWrite);
  int Read(void* buffer, u32 length, u32* done) override;
  int Write(const void* buffer, u32 length, u32* done) override;
  // Writes buffered bytes to the file. 1 on success; 0 when the file refused them.
  int Flush();
  // Flushes and closes. 1 on success; 0 when any write of this stream failed.
  int Close();

  bool IsOpen() const { return m_hFile != platform::kInvalidFileHandle; }
  const std::string& GetPath() const { return m_strPath; }

 private:
  // 1 when all length bytes reached the file; 0 marks the stream as failed.
  int WriteToFile(const u8* data, u32 length);
  // Bytes read into data until length arrived or the file ended; -1 on an error
  // before any byte arrived.
  i64 ReadFromFile(u8* data, u32 length);

  platform::FileHandle m_hFile = platform::kInvalidFileHandle;
  std::string m_strPath;
  CByteBuffer m_Buffer;
  int m_nPosition = 0;
  int m_nLimit = 0;
  int m_bWriteMode = 0;
  // Set when a write to the file failed; it sticks until the stream is reopened.
  int m_bWriteFailed = 0;
};
