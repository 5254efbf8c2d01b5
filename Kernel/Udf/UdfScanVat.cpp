// The Full Scan's look at the virtual allocation tables: of the tables the sieve kept
// as file entries, the one recorded last is in force, and it says which of several
// entries of one virtual block is the file's current version. Every session recorded
// a table of its own; none of them is a file.
#include <memory>
#include <span>

#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Udf/UdfCurrentEntry.h"
#include "Kernel/Udf/UdfFileEntry.h"
#include "Kernel/Udf/UdfFullScanRebuilder.h"
#include "Kernel/Udf/UdfSectorReader.h"
#include "Kernel/Udf/UdfVat.h"

namespace udf {

namespace {

// Tables tried, latest first, before the scan goes without one.
constexpr int kMaxVatTries = 4;
// Entries without a file type read, latest first, to tell an older session's table
// from a file; one a session, at most 99 sessions on a disc and more to spare.
constexpr int kMaxTableChecks = 256;
// A UDF 1.50 table's entry has no file type of its own.
constexpr u8 kFileTypeUnspecified = 0;
constexpr u32 kUnknownStart = 0xFFFFFFFFu;

}  // namespace

struct UdfFullScanRebuilder::TableBytes {
  std::unique_ptr<u8[]> sector;  // the entry's, which an embedded table lies in
  UdfParsedEntry entry;
  std::unique_ptr<u8[]> read;  // the runs' bytes, when the table is not embedded
  std::span<const u8> table;
};

bool UdfFullScanRebuilder::ReadTableBytes(const UdfFoundEntry& found, TableBytes* out) const {
  const u64 entryBase = m_nPartitionStart == kUnknownStart ? 0 : m_nPartitionStart;
  out->sector = m_pReader->ReadSectors(found.ownSector, 1);
  if (!out->sector ||
      !m_pReader->ParseEntry(std::span<const u8>(out->sector.get(), kBlockBytes), entryBase, &out->entry)) {
    return false;
  }
  if (out->entry.allocationType == kAdEmbedded) {
    out->table = std::span<const u8>(out->entry.embedded, out->entry.embeddedBytes);
    return true;
  }
  u64 bytes = 0;
  out->read = m_pReader->ReadExtents(out->entry.extents, &bytes);
  if (!out->read) return false;
  out->table = std::span<const u8>(out->read.get(), bytes);
  return true;
}

void UdfFullScanRebuilder::ReadScanVat() {
  m_ScanVat.clear();
  int tries = 0;
  for (auto it = m_ByOwnSector.rbegin(); it != m_ByOwnSector.rend() && tries < kMaxVatTries; ++it) {
    UdfFoundEntry& found = m_Entries[*it];
    if (found.fileType != kFileTypeVat20 && found.fileType != kFileTypeUnspecified) continue;
    ++tries;
    TableBytes bytes;
    if (!ReadTableBytes(found, &bytes)) continue;
    const UdfParsedEntry& entry = bytes.entry;
    if (entry.fileType != kFileTypeVat20 && !HasVat15Trailer(bytes.table, entry.size)) continue;
    found.allocationTable = true;
    if (ParseVat(bytes.table, entry.size, entry.fileType, nullptr, &m_ScanVat)) return;
  }
  m_ScanVat.clear();
}

void UdfFullScanRebuilder::MarkOlderSessionTables() {
  int checked = 0;
  for (auto it = m_ByOwnSector.rbegin(); it != m_ByOwnSector.rend() && checked < kMaxTableChecks; ++it) {
    UdfFoundEntry& found = m_Entries[*it];
    if (found.used || found.allocationTable || found.fileType != kFileTypeUnspecified || found.IsDirectory()) {
      continue;
    }
    ++checked;
    TableBytes bytes;
    if (ReadTableBytes(found, &bytes) && HasVat15Trailer(bytes.table, bytes.entry.size)) found.allocationTable = true;
  }
}

bool UdfFullScanRebuilder::IsMoreCurrentEntry(const UdfFoundEntry& a, const UdfFoundEntry& b) const {
  const auto version = [this](const UdfFoundEntry& entry) {
    return UdfEntryVersion{VatMapsBlockTo(m_ScanVat, m_nPartitionStart, entry.tagLocation, entry.ownSector),
                           entry.uniqueId, entry.ownSector};
  };
  return IsMoreCurrentVersion(version(a), version(b));
}

}  // namespace udf
