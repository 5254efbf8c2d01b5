// MMC command blocks the optical device sends, and the decoding of the small replies.
// Pure functions over bytes; nothing here talks to a drive.
#pragma once

#include <cstddef>

#include "Kernel/Base/Types.h"

namespace mmc {

constexpr u8 kOpRead10 = 0x28;
constexpr u8 kOpReadCd = 0xBE;
constexpr u8 kOpReadToc = 0x43;
constexpr u8 kOpReadTrackInformation = 0x52;
constexpr u8 kOpReadCapacity = 0x25;

constexpr u32 kUserSectorSize = 2048;
constexpr u32 kRawSectorSize = 2352;
constexpr u32 kTocReplySize = 804;
constexpr u32 kTrackInformationReplySize = 296;
constexpr u32 kCapacityReplySize = 84;

struct CommandBlock {
  u8 bytes[16] = {};
  u8 length = 0;
};

// LBA is the low 32 bits of the sector number, count the low 16 bits of the count.
CommandBlock BuildRead10(u32 lba, u16 count);
CommandBlock BuildReadCd(u32 lba, u16 count);
CommandBlock BuildReadToc();
CommandBlock BuildReadTrackInformation(u32 trackNumber);
CommandBlock BuildReadCapacity();

// Sectors on the medium from a READ CAPACITY reply: the last block address + 1.
u64 CapacityFromReply(const u8* reply);

// The track size field of a READ TRACK INFORMATION reply. False when the reply's own
// data length says the field was not returned.
bool TrackSizeFromReply(const u8* reply, size_t replyLength, u32* size);

}  // namespace mmc
