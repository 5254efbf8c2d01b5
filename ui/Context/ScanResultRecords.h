// The container of a scan-result file (".RRS"), little-endian and packed, no padding,
// no checksum, no version:
//   16 bytes signature
//   i32 device type, i32 volume type
//   i32 display name length n, then n bytes of name (only when n > 0)
//   16 bytes save time (eight u16: year, month, day of week, day, hour, minute,
//     second, milliseconds; local time)
//   device identity: i32 reserved, i32 partition type, i32 type, u64 sector count,
//     i32 region count k, then k times { i32 device type, i32 device number,
//     u64 sector count, u64 reserved, u64 start sector } (24 + 32 k bytes)
//   i32 object count (absent when nothing was found), then per object an i32 type id
//     and the object's own state record.
//
// Everything here is pure: byte layouts and reads from a stream, no Qt, no files, so
// that the fuzz target runs the same reads as the program. A file is untrusted: every
// read must deliver all its bytes, and lengths and counts are checked against fixed
// limits and grow their buffers only as bytes arrive.
#pragma once

#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Volume/DeviceRecord.h"

class IDataStream;

namespace scanresult {

constexpr u8 kSignature[16] = {0x15, 0x54, 0x7F, 0x0F, 0x9F, 0xAD, 0x4F, 0xBC,
                               0xA3, 0xA0, 0xBD, 0x72, 0x1F, 0x41, 0x45, 0x28};

// The Windows SYSTEMTIME record: eight u16.
struct SystemTime {
  u16 year = 0;
  u16 month = 0;
  u16 dayOfWeek = 0;
  u16 day = 0;
  u16 hour = 0;
  u16 minute = 0;
  u16 second = 0;
  u16 milliseconds = 0;
  bool operator==(const SystemTime&) const = default;
};
constexpr u32 kSystemTimeBytes = 16;

// The display name is formed in a buffer of this many characters (terminator
// included), so it never holds more than kDisplayNameBuffer - 1 bytes.
constexpr size_t kDisplayNameBuffer = 260;
// Longest name length a file may state: what that buffer holds. Longer is not a scan
// result of this program.
constexpr i32 kMaxStoredDisplayName = static_cast<i32>(kDisplayNameBuffer - 1);

constexpr u32 kIdentityFixedBytes = 24;
constexpr u32 kIdentityRegionBytes = 32;
// An optical drive's record has one region; a file stating more than this is refused.
constexpr i32 kMaxIdentityRegions = 64;

// The only object a file holds: the disc object.
constexpr i32 kMaxStoredObjects = 1;

struct ScanResultHeader {
  i32 deviceType = 0;
  i32 volumeType = 0;
  std::string displayName;
  SystemTime savedAt;
};

void EncodeSystemTime(const SystemTime& time, u8* out);
SystemTime DecodeSystemTime(const u8* bytes);
// The current local time.
SystemTime LocalSystemTime();

// "(drive) description", or the description alone when drive is empty; cut to at most
// kDisplayNameBuffer - 1 bytes, never inside a UTF-8 character.
std::string MakeDisplayName(const std::string& drive, const std::string& description);

// Signature through save time; and the device identity of record.
std::vector<u8> EncodeHeader(const ScanResultHeader& header);
std::vector<u8> EncodeDeviceIdentity(const DeviceRecord& record);

// Each read returns true only when every byte of its fields arrived and every length
// and count lies within the limits above. A false leaves the stream somewhere inside.
bool ReadSignature(IDataStream* stream);
// The fields after the signature.
bool ReadHeaderFields(IDataStream* stream, ScanResultHeader* header);
bool ReadDeviceIdentity(IDataStream* stream, DeviceRecord* record);

enum class ObjectCount { kAbsent, kRead, kBroken };
// The object count: kAbsent when the stream ended right here (a result without files),
// kRead with a count within 0..kMaxStoredObjects, kBroken otherwise.
ObjectCount ReadObjectCount(IDataStream* stream, i32* count);
bool ReadI32(IDataStream* stream, i32* value);

// The identity fields of two records are equal: reserved, partition type, type, sector
// count, and region by region device type, device number, sector count, reserved and
// start sector. Drive, label, volume and the regions' two u32 words do not count.
bool SameDeviceIdentity(const DeviceRecord& a, const DeviceRecord& b);
// Indices of the records whose identity equals stored's, in list order.
std::vector<int> FindMatchingDevices(const std::vector<DeviceRecord>& devices, const DeviceRecord& stored);

}  // namespace scanresult
