/*
 * Ranks rival file entries of one block and recognises what the ranking draws on: an entry's
 * unique id, the trailer of a virtual allocation table, and whether that table points at a given
 * sector.
 */
#include "Kernel/Udf/UdfCurrentEntry.h"

#include <cstring>

#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"

namespace udf {

namespace {

constexpr size_t kFeUniqueId = 160;
constexpr size_t kEfeUniqueId = 200;
constexpr char kVat15Identifier[] = "*UDF Virtual Alloc Tbl";
// The identifier follows the entity identifier's flags byte.
constexpr size_t kVat15IdentifierOffset = 1;

}  // namespace

bool IsMoreCurrentVersion(const UdfEntryVersion& a, const UdfEntryVersion& b) {
  // A later test counts only when the earlier ones tie: id 9 beats id 7 even from a lower sector.
  // Equal versions give false both ways.
  if (a.mappedByVat != b.mappedByVat) return a.mappedByVat;
  if (a.uniqueId != b.uniqueId) return a.uniqueId > b.uniqueId;
  return a.ownSector > b.ownSector;
}

u64 FileEntryUniqueId(std::span<const u8> bytes) {
  if (bytes.size() < 2) return 0;
  const size_t at = ReadLe16(bytes.data()) == kTagExtendedFileEntry ? kEfeUniqueId : kFeUniqueId;
  // The whole 8-byte field must fit, so tag 266 needs 208 bytes and other tags need 168.
  return bytes.size() >= at + 8 ? ReadLe64(bytes.data() + at) : 0;
}

bool HasVat15Trailer(std::span<const u8> table, u64 fileBytes) {
  if (fileBytes < kVat15TrailerBytes || fileBytes > table.size()) return false;
  // For a 100-byte file the trailer starts at 64 and the identifier at 65.
  const u8* identifier = table.data() + (fileBytes - kVat15TrailerBytes) + kVat15IdentifierOffset;
  return std::memcmp(identifier, kVat15Identifier, sizeof(kVat15Identifier) - 1) == 0;
}

bool VatMapsBlockTo(const std::vector<u32>& vat, u32 partitionStart, u32 block, u32 ownSector) {
  // The bound is tested before the lookup, and the 64-bit sum cannot wrap round to a false match.
  return block < vat.size() && u64{partitionStart} + vat[block] == ownSector;
}

}  // namespace udf
