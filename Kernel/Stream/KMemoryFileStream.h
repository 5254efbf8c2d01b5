// A read stream over bytes held in memory (a file whose data is embedded in its
// directory entry).
#pragma once

#include <string>

#include "Kernel/Base/ByteBuffer.h"
#include "Kernel/Stream/IFileStream.h"

class IVolumeIO;

class KMemoryFileStream : public IFileStream {
 public:
  // The volume is kept only for the record; the stream never reads from it.
  KMemoryFileStream(const std::string& name, IVolumeIO* volume);

  // Copies length bytes and makes them the file. 1, or 0 when they cannot be held:
  // a negative length, one the byte buffer cannot address (2 GiB or more), no
  // source for a positive length, or no memory; then the stream is left empty.
  // The position is not touched.
  virtual int SetData(const void* source, i64 length);

  int Read(void* buffer, u64 length, u64* done) override;

  IVolumeIO* GetVolume() const { return m_pVolume; }

 private:
  IVolumeIO* m_pVolume;
  CByteBuffer m_Data;
};
