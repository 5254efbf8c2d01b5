#include "Kernel/Base/Serializable.h"

int ReadExact(IDataStream* stream, void* buffer, u32 length) {
  u32 done = 0;
  if (!stream || !stream->Read(buffer, length, &done)) return 0;
  return done == length ? 1 : 0;
}

int WriteExact(IDataStream* stream, const void* buffer, u32 length) {
  u32 done = 0;
  if (!stream || !stream->Write(buffer, length, &done)) return 0;
  return done == length ? 1 : 0;
}
