// The byte stream of a scan-result file and the objects that save themselves in it.
#pragma once

#include "Kernel/Base/Types.h"

class IDataStream {
 public:
  // 1 on success, 0 on failure; done tells how many bytes moved (a short count at the end).
  virtual int Read(void* buffer, u32 length, u32* done) = 0;
  virtual int Write(const void* buffer, u32 length, u32* done) = 0;
  virtual ~IDataStream() = default;
};

class ISerializable {
 public:
  virtual ~ISerializable() = default;
  // 1 on success, 0 on failure.
  virtual int Load(IDataStream* stream) = 0;
  virtual int Save(IDataStream* stream) = 0;
};

// Reads exactly length bytes; 1 only when all of them arrived.
int ReadExact(IDataStream* stream, void* buffer, u32 length);
// Writes exactly length bytes; 1 only when all of them went.
int WriteExact(IDataStream* stream, const void* buffer, u32 length);

// A little-endian u32 through the stream; 1 only when all four bytes moved.
int WriteU32(IDataStream* stream, u32 value);
int ReadU32(IDataStream* stream, u32* value);
