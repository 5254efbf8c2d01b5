// A read stream over one found file: its size, its name, a 64-bit seek and a read.
// Whoever receives a stream owns it and deletes it through the virtual destructor.
//
// Seek and Read answer with the streams' own results, not Win32 numbers.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"

constexpr int kStreamSuccess = 1;
// A bad origin, no buffer, no volume, a failed sector read or allocation, or a read
// that starts outside every run.
constexpr int kStreamError = 2;
// A seek outside the file, or a read that ran out of data before the length asked.
constexpr int kStreamOutOfRange = 4;

constexpr int kSeekFromStart = 0;
constexpr int kSeekFromCurrent = 1;
constexpr int kSeekFromEnd = 2;

class IFileStream {
 public:
  // Room of the UTF-16 name, its terminating zero included.
  static constexpr int kWideNameCapacity = 520;

  IFileStream();
  virtual ~IFileStream() = default;
  IFileStream(const IFileStream&) = delete;
  IFileStream& operator=(const IFileStream&) = delete;

  // 1.
  virtual int GetSize(u64* out);
  virtual int GetName(std::string* out);
  // Stores the name and its UTF-16 form (at most 519 units, zero-filled after).
  virtual int SetName(const std::string& name);
  // Both stay valid until the next SetName or the stream's destruction.
  virtual const char* GetNameA();
  virtual const char16_t* GetNameW();
  // origin 0 start, 1 current position, 2 end of file. 1, 2 (bad origin; newPos not
  // written) or 4 (outside 0..size: the position stays and newPos receives it).
  virtual int Seek(int origin, i64 offset, i64* newPos);
  // 1, 2 or 4; done receives the bytes copied.
  virtual int Read(void* buffer, u64 length, u64* done) = 0;

 protected:
  i64 GetPosition() const { return m_s64Position; }
  // Sizes below zero are taken as zero.
  void SetFileSize(i64 size) { m_s64FileSize = size > 0 ? size : 0; }
  i64 GetFileSize() const { return m_s64FileSize; }

 private:
  std::string m_strName;
  char16_t m_szNameW[kWideNameCapacity];
  i64 m_s64FileSize = 0;
  i64 m_s64Position = 0;
};
