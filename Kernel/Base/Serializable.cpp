/*
 * Turns the stream's partial transfers into all-or-nothing results, and passes u32 values through
 * a four-byte array so that the saved order does not depend on the machine.
 */
#include "Kernel/Base/Serializable.h"

#include "Kernel/Base/ByteOrder.h"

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

int WriteU32(IDataStream* stream, u32 value) {
  u8 bytes[4];
  WriteLe32(bytes, value);
  return WriteExact(stream, bytes, 4);
}

int ReadU32(IDataStream* stream, u32* value) {
  u8 bytes[4];
  // On failure the caller's value stays untouched.
  if (!ReadExact(stream, bytes, 4)) return 0;
  *value = ReadLe32(bytes);
  return 1;
}
