#include "Kernel/Device/MmcCommands.h"

namespace mmc {

namespace {

void PutBigEndian32(u8* at, u32 value) {
  at[0] = static_cast<u8>(value >> 24);
  at[1] = static_cast<u8>(value >> 16);
  at[2] = static_cast<u8>(value >> 8);
  at[3] = static_cast<u8>(value);
}

void PutBigEndian16(u8* at, u16 value) {
  at[0] = static_cast<u8>(value >> 8);
  at[1] = static_cast<u8>(value);
}

constexpr size_t kTrackSizeOffset = 24;

}  // namespace

CommandBlock BuildRead10(u32 lba, u16 count) {
  CommandBlock block;
  block.length = 10;
  block.bytes[0] = kOpRead10;
  PutBigEndian32(block.bytes + 2, lba);
  PutBigEndian16(block.bytes + 7, count);
  return block;
}

CommandBlock BuildReadCd(u32 lba, u16 count) {
  CommandBlock block;
  block.length = 12;
  block.bytes[0] = kOpReadCd;
  PutBigEndian32(block.bytes + 2, lba);
  PutBigEndian16(block.bytes + 7, count);
  block.bytes[9] = 0xF8;  // sync, all headers, user data, EDC/ECC
  return block;
}

CommandBlock BuildReadToc() {
  CommandBlock block;
  block.length = 10;
  block.bytes[0] = kOpReadToc;
  PutBigEndian16(block.bytes + 7, static_cast<u16>(kTocReplySize));
  return block;
}

CommandBlock BuildReadTrackInformation(u32 trackNumber) {
  CommandBlock block;
  block.length = 10;
  block.bytes[0] = kOpReadTrackInformation;
  block.bytes[1] = 0x01;  // address is a track number
  PutBigEndian32(block.bytes + 2, trackNumber);
  PutBigEndian16(block.bytes + 7, static_cast<u16>(kTrackInformationReplySize));
  return block;
}

CommandBlock BuildReadCapacity() {
  CommandBlock block;
  block.length = 10;
  block.bytes[0] = kOpReadCapacity;
  return block;
}

u16 BigEndian16(const u8* bytes) { return static_cast<u16>((bytes[0] << 8) | bytes[1]); }

u32 BigEndian32(const u8* bytes) {
  return (u32{bytes[0]} << 24) | (u32{bytes[1]} << 16) | (u32{bytes[2]} << 8) | u32{bytes[3]};
}

u64 CapacityFromReply(const u8* reply) { return u64{BigEndian32(reply)} + 1; }

bool TrackSizeFromReply(const u8* reply, size_t replyLength, u32* size) {
  if (replyLength < kTrackSizeOffset + 4) return false;
  // The data length counts the bytes after its own two.
  size_t returned = size_t{BigEndian16(reply)} + 2;
  if (returned < kTrackSizeOffset + 4) return false;
  *size = BigEndian32(reply + kTrackSizeOffset);
  return true;
}

}  // namespace mmc
