// The storage device descriptor returned by IDeviceHandle::QueryStorageProperty:
// a fixed little-endian header whose offsets point at NUL-terminated texts after it.
//
//   0 u32 version         4 u32 size (bytes of the whole descriptor)
//   8 u8 device type      9 u8 type modifier   10 u8 removable   11 u8 command queueing
//  12 u32 vendor-id offset        16 u32 product-id offset
//  20 u32 product-revision offset 24 u32 serial-number offset
//  28 u32 bus type               32 u32 raw properties length
//  36 texts
#pragma once

#include <cstdint>
#include <string>

namespace platform {

constexpr uint32_t kStorageDescriptorHeaderSize = 36;

// Bus types the engine names.
enum StorageBusType : uint32_t {
  kBusTypeUnknown = 0,
  kBusTypeScsi = 1,
  kBusTypeAtapi = 2,
  kBusTypeAta = 3,
  kBusTypeFibre = 6,
  kBusTypeUsb = 7,
  kBusTypeRaid = 8,
};

// Writes a descriptor with the given texts into reply: version 36, device type 5
// (CD/DVD), removable, no serial number, no raw properties. An empty text gets
// offset 0; a text ends at its first NUL. Returns the bytes written, or 0 when
// replySize is too small (nothing is written then).
uint32_t BuildStorageDescriptor(const std::string& vendor, const std::string& product,
                                const std::string& revision, uint32_t busType,
                                uint8_t* reply, uint32_t replySize);

}  // namespace platform
