// Compiled HTML help: the "ITSF" header with its two fixed GUIDs, then a section table
// whose first entry (u64 at 56) locates the header section. That section starts with
// the u32 0x1FE and holds the file's length as a u64 at its offset 8.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

namespace {

constexpr char kFirstGuid[] = "\x10\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC";
constexpr char kSecondGuid[] = "\x11\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC";
constexpr uint32_t kHeaderSectionMagic = 0x1FE;

}  // namespace

HeaderVerdict TestCHMHeader(const SectorView& sector) {
  if (sector.size() <= 256) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "ITSF") || !sector.Matches(24, kFirstGuid) ||
      !sector.Matches(40, kSecondGuid))
    return HeaderVerdict::NotHeader();
  // The section's offset comes from the file: the 24 bytes read there must lie inside
  // the sector, checked without adding to it.
  const uint64_t section = sector.U64LE(56);
  if (!sector.Holds(section, 24) || sector.U32LE(section) != kHeaderSectionMagic) return HeaderVerdict::NotHeader();
  // The whole 64-bit length, so that a length of 2 GiB or more is cut to the maximum
  // instead of being read as its low half.
  const int64_t length = static_cast<int64_t>(sector.U64LE(section + 8));
  return HeaderVerdict::Sized(length);
}

namespace {

constexpr StreamingRule kRule = {TestCHMHeader, 256, nullptr};

class KCHMFileType final : public KStreamingFileType {
 public:
  KCHMFileType() : KStreamingFileType(kRawTypeCHM, kRule) {}
};

}  // namespace

IRawFileType* CreateCHMFileType() { return new (std::nothrow) KCHMFileType(); }
