/*
 * Converts the parts of a scan-result file between structures and little-endian bytes, and finds
 * the attached devices that a stored identity fits. The encoders return byte vectors for the
 * caller to write. The readers take the stream from wherever it stands, so they must be called in
 * file order: signature, header fields, device identity, object count. Their field order has to
 * mirror the encoders', since nothing in the file labels a field. Header and identity are read
 * into a local record and handed over only when complete, so a failed read leaves the caller's
 * record unchanged.
 */
#include "ui/Context/ScanResultRecords.h"

#include <ctime>
#include <cstring>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/Base/Serializable.h"

namespace scanresult {

namespace {

// Signed fields are cast to u32 by the callers, which keeps their bits: -1 is stored as FF FF FF
// FF and ReadI32 turns it back into -1.
void AppendLe32(std::vector<u8>& out, u32 value) {
  u8 bytes[4];
  WriteLe32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

void AppendLe64(std::vector<u8>& out, u64 value) {
  u8 bytes[8];
  WriteLe64(bytes, value);
  out.insert(out.end(), bytes, bytes + 8);
}

// Where a UTF-8 text may be cut so that no character is split: back from limit over
// continuation bytes (10xxxxxx).
size_t CharacterBoundaryAtOrBefore(const std::string& text, size_t limit) {
  // Returning the size for short texts keeps text[cut] in range and stops the caller's resize from
  // padding the name.
  if (limit >= text.size()) return text.size();
  // With limit 259 and a two-byte character at offsets 258 and 259, text[259] is a continuation
  // byte, so cut moves to 258 and the whole character is dropped.
  size_t cut = limit;
  while (cut > 0 && (static_cast<u8>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

bool ReadU64(IDataStream* stream, u64* value) {
  u8 bytes[8];
  if (!ReadExact(stream, bytes, 8)) return false;
  *value = ReadLe64(bytes);
  return true;
}

}  // namespace

void EncodeSystemTime(const SystemTime& time, u8* out) {
  const u16 fields[8] = {time.year, time.month, time.dayOfWeek, time.day,
                         time.hour, time.minute, time.second, time.milliseconds};
  // out must have room for kSystemTimeBytes; field i lands at offset 2 * i, where DecodeSystemTime
  // looks for it.
  for (int i = 0; i < 8; ++i) WriteLe16(out + 2 * i, fields[i]);
}

SystemTime DecodeSystemTime(const u8* bytes) {
  SystemTime time;
  time.year = ReadLe16(bytes);
  time.month = ReadLe16(bytes + 2);
  time.dayOfWeek = ReadLe16(bytes + 4);
  time.day = ReadLe16(bytes + 6);
  time.hour = ReadLe16(bytes + 8);
  time.minute = ReadLe16(bytes + 10);
  time.second = ReadLe16(bytes + 12);
  time.milliseconds = ReadLe16(bytes + 14);
  return time;
}

SystemTime LocalSystemTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  SystemTime time;
  // tm counts years from 1900 and months from 0, while the record holds the full year and months
  // from 1: tm_year 124 and tm_mon 0 become 2024 and 1.
  time.year = static_cast<u16>(local.tm_year + 1900);
  time.month = static_cast<u16>(local.tm_mon + 1);
  time.dayOfWeek = static_cast<u16>(local.tm_wday);
  time.day = static_cast<u16>(local.tm_mday);
  time.hour = static_cast<u16>(local.tm_hour);
  time.minute = static_cast<u16>(local.tm_min);
  // tm_sec can be 60 in a leap second; it is stored as 59.
  time.second = static_cast<u16>(local.tm_sec > 59 ? 59 : local.tm_sec);
  time.milliseconds = static_cast<u16>(now.tv_nsec / 1000000);
  return time;
}

std::string MakeDisplayName(const std::string& drive, const std::string& description) {
  // Drive "sr0" and description "DVD" give "(sr0) DVD"; the cut below applies to the joined text,
  // so the drive part survives and the description loses its end.
  std::string name = drive.empty() ? description : "(" + drive + ") " + description;
  name.resize(CharacterBoundaryAtOrBefore(name, kDisplayNameBuffer - 1));
  return name;
}

std::vector<u8> EncodeHeader(const ScanResultHeader& header) {
  std::vector<u8> out(std::begin(kSignature), std::end(kSignature));
  AppendLe32(out, static_cast<u32>(header.deviceType));
  AppendLe32(out, static_cast<u32>(header.volumeType));
  // The length counts bytes without a terminator. A name of 9 bytes makes a header of 16 + 12 + 9
  // + 16 = 53 bytes.
  AppendLe32(out, static_cast<u32>(header.displayName.size()));
  out.insert(out.end(), header.displayName.begin(), header.displayName.end());
  u8 time[kSystemTimeBytes];
  EncodeSystemTime(header.savedAt, time);
  out.insert(out.end(), time, time + kSystemTimeBytes);
  return out;
}

// Drive, label and volume are not written, as they take no part in the comparison. A record with
// one region takes 24 + 32 = 56 bytes.
std::vector<u8> EncodeDeviceIdentity(const DeviceRecord& record) {
  std::vector<u8> out;
  out.reserve(kIdentityFixedBytes + kIdentityRegionBytes * record.regions.size());
  AppendLe32(out, static_cast<u32>(record.reserved));
  AppendLe32(out, static_cast<u32>(record.partitionType));
  AppendLe32(out, static_cast<u32>(record.type));
  AppendLe64(out, record.sectorCount);
  AppendLe32(out, static_cast<u32>(record.regions.size()));
  for (const DeviceRegion& region : record.regions) {
    AppendLe32(out, static_cast<u32>(region.deviceType));
    AppendLe32(out, static_cast<u32>(region.deviceNumber));
    AppendLe64(out, region.sectorCount);
    AppendLe64(out, region.reserved2);
    AppendLe64(out, region.startSector);
  }
  return out;
}

bool ReadI32(IDataStream* stream, i32* value) {
  u32 bits = 0;
  if (!ReadU32(stream, &bits)) return false;
  *value = static_cast<i32>(bits);
  return true;
}

bool ReadSignature(IDataStream* stream) {
  u8 bytes[sizeof kSignature];
  return ReadExact(stream, bytes, sizeof bytes) && std::memcmp(bytes, kSignature, sizeof bytes) == 0;
}

bool ReadHeaderFields(IDataStream* stream, ScanResultHeader* header) {
  ScanResultHeader read;
  i32 length = 0;
  if (!ReadI32(stream, &read.deviceType) || !ReadI32(stream, &read.volumeType) || !ReadI32(stream, &length)) {
    return false;
  }
  // Must come before the read, since name below holds just this many bytes and a terminator.
  if (length > kMaxStoredDisplayName) return false;
  if (length > 0) {
    // The zero fill and the extra byte end the text even when all 259 bytes are used.
    char name[kMaxStoredDisplayName + 1] = {};
    if (!ReadExact(stream, name, static_cast<u32>(length))) return false;
    // The name is the text up to the first zero byte.
    read.displayName = name;
  }
  u8 time[kSystemTimeBytes];
  if (!ReadExact(stream, time, sizeof time)) return false;
  read.savedAt = DecodeSystemTime(time);
  *header = std::move(read);
  return true;
}

bool ReadDeviceIdentity(IDataStream* stream, DeviceRecord* record) {
  DeviceRecord read;
  read.drive.clear();
  i32 regionCount = 0;
  if (!ReadI32(stream, &read.reserved) || !ReadI32(stream, &read.partitionType) ||
      !ReadI32(stream, &read.type) || !ReadU64(stream, &read.sectorCount) || !ReadI32(stream, &regionCount)) {
    return false;
  }
  // Bounds the loop before any region is read; 0 is accepted and gives a record without regions.
  if (regionCount < 0 || regionCount > kMaxIdentityRegions) return false;
  for (i32 i = 0; i < regionCount; ++i) {
    DeviceRegion region{};
    if (!ReadI32(stream, &region.deviceType) || !ReadI32(stream, &region.deviceNumber) ||
        !ReadU64(stream, &region.sectorCount) || !ReadU64(stream, &region.reserved2) ||
        !ReadU64(stream, &region.startSector)) {
      return false;
    }
    // Grows only as each region's bytes have arrived.
    read.regions.push_back(region);
  }
  *record = std::move(read);
  return true;
}

// Tells a clean end of the stream from a damaged one, which ReadExact's plain success or failure
// would not. So it calls Read directly and looks at the number of bytes delivered.
ObjectCount ReadObjectCount(IDataStream* stream, i32* count) {
  u8 bytes[4];
  u32 done = 0;
  if (!stream || !stream->Read(bytes, sizeof bytes, &done)) return ObjectCount::kBroken;
  if (done == 0) return ObjectCount::kAbsent;
  // One to three bytes mean the file was cut inside the count.
  if (done != sizeof bytes) return ObjectCount::kBroken;
  const i32 value = static_cast<i32>(ReadLe32(bytes));
  // A stored 0 is valid and reported as kRead, so the caller's loop makes no pass; 2 is already
  // refused.
  if (value < 0 || value > kMaxStoredObjects) return ObjectCount::kBroken;
  *count = value;
  return ObjectCount::kRead;
}

bool SameDeviceIdentity(const DeviceRecord& a, const DeviceRecord& b) {
  // Comparing the region counts here lets the loop below index both lists with the same i.
  if (a.reserved != b.reserved || a.partitionType != b.partitionType || a.type != b.type ||
      a.sectorCount != b.sectorCount || a.regions.size() != b.regions.size()) {
    return false;
  }
  // Regions are compared by position, so the same regions in another order are a different
  // identity.
  for (size_t i = 0; i < a.regions.size(); ++i) {
    const DeviceRegion& x = a.regions[i];
    const DeviceRegion& y = b.regions[i];
    if (x.deviceType != y.deviceType || x.deviceNumber != y.deviceNumber || x.sectorCount != y.sectorCount ||
        x.reserved2 != y.reserved2 || x.startSector != y.startSector) {
      return false;
    }
  }
  return true;
}

// Returns every match instead of the first, so the caller can tell a unique drive from an
// ambiguous one. The indices are positions in devices.
std::vector<int> FindMatchingDevices(const std::vector<DeviceRecord>& devices, const DeviceRecord& stored) {
  std::vector<int> matches;
  for (size_t i = 0; i < devices.size(); ++i) {
    if (SameDeviceIdentity(devices[i], stored)) matches.push_back(static_cast<int>(i));
  }
  return matches;
}

}  // namespace scanresult
