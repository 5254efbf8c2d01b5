// The Full Scan's look at the virtual allocation table: of the tables the sieve kept
// as file entries, the one recorded last is in force, and it says which of several
// entries of one virtual block is the file's current version.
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
// A UDF 1.50 table's entry has no file type of its own.
constexpr u8 kFileTypeUnspecified = 0;
constexpr u32 kUnknownStart = 0xFFFFFFFFu;

}  // namespace

void UdfFullScanRebuilder::ReadScanVat() {
  m_ScanVat.clear();
  m_nScanVatEntry = kNoEntry;
  const u64 entryBase = m_nPartitionStart == kUnknownStart ? 0 : m_nPartitionStart;
  int tries = 0;
  for (auto it = m_ByOwnSector.rbegin(); it != m_ByOwnSector.rend() && tries < kMaxVatTries; ++it) {
    const UdfFoundEntry& found = m_Entries[*it];
    if (found.fileType != kFileTypeVat20 && found.fileType != kFileTypeUnspecified) continue;
    ++tries;
    const std::unique_ptr<u8[]> sector = m_pReader->ReadSectors(found.ownSector, 1);
    UdfParsedEntry entry;
    if (!sector || !m_pReader->ParseEntry(std::span<const u8>(sector.get(), kBlockBytes), entryBase, &entry)) {
      continue;
    }
    std::unique_ptr<u8[]> read;
    std::span<const u8> table;
    if (entry.allocationType == kAdEmbedded) {
      table = std::span<const u8>(entry.embedded, entry.embeddedBytes);
    } else {
      u64 bytes = 0;
      read = m_pReader->ReadExtents(entry.extents, &bytes);
      if (!read) continue;
      table = std::span<const u8>(read.get(), bytes);
    }
    if (entry.fileType != kFileTypeVat20 && !HasVat15Trailer(table, entry.size)) continue;
    if (ParseVat(table, entry.size, entry.fileType, nullptr, &m_ScanVat)) {
      m_nScanVatEntry = *it;
      return;
    }
  }
  m_ScanVat.clear();
}

bool UdfFullScanRebuilder::IsMoreCurrentEntry(const UdfFoundEntry& a, const UdfFoundEntry& b) const {
  const auto version = [this](const UdfFoundEntry& entry) {
    return UdfEntryVersion{VatMapsBlockTo(m_ScanVat, m_nPartitionStart, entry.tagLocation, entry.ownSector),
                           entry.uniqueId, entry.ownSector};
  };
  return IsMoreCurrentVersion(version(a), version(b));
}

}  // namespace udf
