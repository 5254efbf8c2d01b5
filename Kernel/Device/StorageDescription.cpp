/*
 * Turns a raw storage descriptor into one line of text. The descriptor's fixed fields hold offsets
 * to its texts; each offset is read little-endian, resolved by TextAt within a common end,
 * trimmed, and joined with a suffix chosen by bus type. A missing text simply drops out of the
 * result.
 */
#include "Kernel/Device/StorageDescription.h"

#include <algorithm>
#include <cstring>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/Base/Utilities.h"
#include "platform/Device/StorageDescriptor.h"

namespace {

constexpr u32 kSizeOffset = 4;
constexpr u32 kVendorOffset = 12;
constexpr u32 kProductOffset = 16;
constexpr u32 kBusTypeOffset = 28;

// The NUL-terminated text at offset, or empty when the offset is 0 or not inside the
// descriptor; a text without its NUL ends at the descriptor's end.
std::string TextAt(const u8* reply, u32 end, u32 offset) {
  if (offset == 0 || offset >= end) return {};
  const char* begin = reinterpret_cast<const char*>(reply + offset);
  const void* nul = std::memchr(begin, 0, end - offset);
  size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - begin) : end - offset;
  return std::string(begin, length);
}

const char* BusSuffix(u32 busType) {
  switch (busType) {
    case platform::kBusTypeScsi: return " SCSI Device";
    case platform::kBusTypeFibre: return " Firbre Device";
    case platform::kBusTypeUsb: return " USB Device";
    case platform::kBusTypeRaid: return " RAID Device";
    default: return "";
  }
}

}  // namespace

std::string DescribeStorageDevice(const u8* reply, u32 replySize) {
  if (!reply || replySize < platform::kStorageDescriptorHeaderSize) return {};
  // The smaller of the declared and the received size wins: 200 declared with 128 received gives
  // 128, so no text is read past the buffer.
  u32 end = std::min(ReadLe32(reply + kSizeOffset), replySize);

  std::string vendor = TextAt(reply, end, ReadLe32(reply + kVendorOffset));
  std::string product = TextAt(reply, end, ReadLe32(reply + kProductOffset));
  TrimBlanks(&vendor);
  TrimBlanks(&product);
  // The blank is added after trimming and only to a vendor that is left, so a product alone gets
  // no leading blank.
  if (!vendor.empty()) vendor += ' ';
  return vendor + product + BusSuffix(ReadLe32(reply + kBusTypeOffset));
}
