// Parses one compound-document candidate in its constructor: header checks, master,
// sector and short-sector allocation tables, the directory, and the size estimate.
// Every table and chain is capped and every chain stops at a sector it has visited, so
// a damaged or hostile header costs bounded reads and memory.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Engines/Common/KCandidateReader.h"
#include "Engines/Ole/KCompoundFileType.h"

class KCompoundFileType::CompundDocumentParser {
 public:
  using DirectoryEntry = std::array<uint8_t, 128>;

  CompundDocumentParser(const RawScanBlock* block, uint64_t startSector);

  bool IsHeaderValid() const { return m_bHeaderValid != 0; }
  bool AreAllEntriesValid() const { return m_bAllEntriesValid != 0; }
  uint32_t GetSectorSize() const { return m_u32SectorSize; }
  // 0 until the header is accepted; never wraps.
  uint64_t GetSizeEstimate() const { return m_u64SizeEstimate; }
  size_t GetMsatCount() const { return m_Msat.size(); }
  size_t GetSatCount() const { return m_Sat.size(); }
  size_t GetSsatCount() const { return m_Ssat.size(); }
  const std::vector<DirectoryEntry>& GetDirectory() const { return m_Directory; }
  uint64_t GetDirectorySectorsRead() const { return m_u64DirectorySectorsRead; }

  // The first kept entry named name (ASCII letters without regard to case, up to the
  // first zero unit, at most 32 units), or null.
  const DirectoryEntry* FindDirectoryEntry(std::u16string_view name) const;
  // The kind by stream names; traces the kinds that proxies report.
  int32_t Classify() const;

 private:
  bool CheckHeader();
  // Reads file sector k (the bytes from (k + 1) * S) into buffer of S bytes.
  bool ReadFileSector(uint32_t sector, uint8_t* buffer);
  // True when sector k lies within the addressable part of a file.
  bool IsAddressable(uint32_t sector) const;
  void BuildMSAT();
  void BuildSAT();
  void BuildSSAT();
  void ReadDirectory();
  void EstimateSize();

  KCandidateReader m_Reader;
  uint64_t m_u64StartSector;
  uint8_t m_Header[512] = {};
  std::vector<int32_t> m_Msat;
  std::vector<int32_t> m_Sat;
  std::vector<int32_t> m_Ssat;
  std::vector<DirectoryEntry> m_Directory;
  std::vector<uint8_t> m_SectorBuffer;
  uint32_t m_u32SectorSize = 512;
  int32_t m_bHeaderValid = 0;
  int32_t m_bAllEntriesValid = 1;
  uint32_t m_u32EntrySizeBound = 0x4000000;
  uint32_t m_u32SatEntryCount = 0;
  uint32_t m_u32RootStreamSize = 0;
  uint64_t m_u64DirectorySectorsRead = 0;
  uint64_t m_u64SizeEstimate = 0;
};
