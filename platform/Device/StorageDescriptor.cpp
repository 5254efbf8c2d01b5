/*
 * Lays out a storage descriptor as a 36-byte header followed by its texts. Two passes run over the
 * texts, one adding up the size and one placing them; both use TextLength and skip empty texts,
 * which keeps the checked size and the written offsets in step.
 */
#include "platform/Device/StorageDescriptor.h"

#include <cstring>

namespace platform {

namespace {

constexpr uint8_t kDeviceTypeCdRom = 5;

// Storing single bytes gives little-endian order on any host and needs no alignment.
void PutU32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
}

// A text stops at its first NUL, as a reader of the descriptor would stop there anyway.
size_t TextLength(const std::string& text) { return strnlen(text.c_str(), text.size()); }

}  // namespace

uint32_t BuildStorageDescriptor(const std::string& vendor, const std::string& product,
                                const std::string& revision, uint32_t busType,
                                uint8_t* reply, uint32_t replySize) {
  const std::string* texts[] = {&vendor, &product, &revision};
  // Summed in 64 bits so that long texts cannot wrap past the size check. Texts of 4, 0 and 3
  // characters need 36 + 5 + 4 = 45 bytes, with offsets 36, 0 and 41.
  uint64_t needed = kStorageDescriptorHeaderSize;
  for (const std::string* text : texts) {
    size_t length = TextLength(*text);
    if (length > 0) needed += length + 1;
  }
  if (reply == nullptr || needed > replySize) return 0;

  // These zeros also provide the NUL after each text and the offset 0 of an empty one.
  std::memset(reply, 0, static_cast<size_t>(needed));
  PutU32(reply + 0, kStorageDescriptorHeaderSize);
  PutU32(reply + 4, static_cast<uint32_t>(needed));
  reply[8] = kDeviceTypeCdRom;
  reply[10] = 1;  // removable medium
  uint32_t next = kStorageDescriptorHeaderSize;
  const uint32_t offsetFields[] = {12, 16, 20};
  for (int i = 0; i < 3; ++i) {
    size_t length = TextLength(*texts[i]);
    if (length == 0) continue;
    PutU32(reply + offsetFields[i], next);
    std::memcpy(reply + next, texts[i]->data(), length);
    next += static_cast<uint32_t>(length) + 1;
  }
  PutU32(reply + 28, busType);
  return static_cast<uint32_t>(needed);
}

}  // namespace platform
