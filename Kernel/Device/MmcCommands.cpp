/*
 * Builds the command bytes for drive requests and decodes two of the replies. Each builder starts
 * from a zeroed block, so it writes just the opcode and the fields that differ from zero; length
 * says how many of the 16 bytes form the command. Multi-byte fields are big-endian in both
 * directions.
 */
#include "Kernel/Device/MmcCommands.h"

#include "Kernel/Base/ByteOrder.h"

namespace mmc {

namespace {

constexpr size_t kTrackSizeOffset = 24;

}  // namespace

CommandBlock BuildRead10(u32 lba, u16 count) {
  CommandBlock block;
  block.length = 10;
  block.bytes[0] = kOpRead10;
  WriteBe32(block.bytes + 2, lba);
  WriteBe16(block.bytes + 7, count);
  return block;
}

CommandBlock BuildReadCd(u32 lba, u16 count) {
  CommandBlock block;
  block.length = 12;
  block.bytes[0] = kOpReadCd;
  WriteBe32(block.bytes + 2, lba);
  // READ CD has a three-byte length at bytes 6 to 8; the 16-bit count fills the low two and byte 6
  // stays zero.
  WriteBe16(block.bytes + 7, count);
  block.bytes[9] = 0xF8;  // sync, all headers, user data, EDC/ECC
  return block;
}

CommandBlock BuildReadToc() {
  CommandBlock block;
  block.length = 10;
  block.bytes[0] = kOpReadToc;
  WriteBe16(block.bytes + 7, static_cast<u16>(kTocReplySize));
  return block;
}

CommandBlock BuildReadTrackInformation(u32 trackNumber) {
  CommandBlock block;
  block.length = 10;
  block.bytes[0] = kOpReadTrackInformation;
  block.bytes[1] = 0x01;  // address is a track number
  WriteBe32(block.bytes + 2, trackNumber);
  WriteBe16(block.bytes + 7, static_cast<u16>(kTrackInformationReplySize));
  return block;
}

CommandBlock BuildReadCapacity() {
  CommandBlock block;
  block.length = 10;
  block.bytes[0] = kOpReadCapacity;
  return block;
}

// Widened before the addition, so a last address of 0xFFFFFFFF gives 4294967296 instead of
// wrapping to 0.
u64 CapacityFromReply(const u8* reply) { return u64{ReadBe32(reply)} + 1; }

bool TrackSizeFromReply(const u8* reply, size_t replyLength, u32* size) {
  if (replyLength < kTrackSizeOffset + 4) return false;
  // The data length counts the bytes after its own two.
  size_t returned = size_t{ReadBe16(reply)} + 2;
  // The field fills bytes 24 to 27: a data length of 26 gives 28 and passes, 25 gives 27 and fails
  // with *size untouched.
  if (returned < kTrackSizeOffset + 4) return false;
  *size = ReadBe32(reply + kTrackSizeOffset);
  return true;
}

}  // namespace mmc
