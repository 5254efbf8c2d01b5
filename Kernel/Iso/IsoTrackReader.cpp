#include "Kernel/Iso/IsoTrackReader.h"

#include <algorithm>
#include <array>

#include "Kernel/Base/ByteBuffer.h"
#include "platform/Win32Error.h"
#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Iso/IsoNames.h"
#include "Kernel/Iso/IsoRecords.h"
#include "Kernel/Iso/IsoSectionJoiner.h"
#include "Kernel/Iso/IsoWalkBounds.h"
#include "Kernel/Progress/Progress.h"
#include "Kernel/Volume/VolumeIO.h"

KIsoTrackReader::KIsoTrackReader(IVolumeIO* volume, int joliet, u64 mediumSectors, IIsoEntrySink* sink,
                                 KProgressClient* progress, i32* fileCounter)
    : m_pVolume(volume),
      m_bJoliet(joliet),
      m_nMediumSectors(mediumSectors),
      m_pSink(sink),
      m_pProgress(progress),
      m_pFileCounter(fileCounter) {}

void KIsoTrackReader::Step() {
  if (m_pProgress) m_pProgress->SetValue(0);
}

int KIsoTrackReader::ReadDescriptors(int track) {
  i64 trackStart = 0;
  i64 trackLength = 0;
  int isAudio = 0;
  if (!m_pVolume || !m_pVolume->GetTrackInfo(track - 1, &trackStart, &trackLength, &isAudio)) return platform::kErrorFunctionFailed;
  if (trackStart < 0) return platform::kErrorFunctionFailed;

  std::array<u8, iso::kSectorSize> primary;
  std::array<u8, iso::kSectorSize> supplementary;
  std::array<u8, iso::kSectorSize> sector;
  bool havePrimary = false;
  bool haveSupplementary = false;
  for (u32 i = 0; i < iso::kDescriptorSectorCount; ++i) {
    const u64 number = static_cast<u64>(trackStart) + iso::kDescriptorFirstSector + i;
    if (m_pVolume->ReadSectors(number, sector.data(), 1) != 0) continue;
    IsoVolumeDescriptor descriptor;
    if (!IsoVolumeDescriptor::Parse(sector, &descriptor)) continue;
    if (descriptor.type == iso::kDescriptorPrimary) {
      primary = sector;
      havePrimary = true;
    } else if (descriptor.type == iso::kDescriptorSupplementary) {
      supplementary = sector;
      haveSupplementary = true;
    } else if (descriptor.type == iso::kDescriptorTerminator) break;
  }

  IsoVolumeDescriptor chosen;
  // Joliet's hierarchy needs only its own descriptor: an unreadable primary one loses
  // the ISO9660 names, not the Joliet tree beside them.
  if (m_bJoliet) {
    if (!haveSupplementary || !IsoVolumeDescriptor::Parse(supplementary, &chosen) || !chosen.IsJoliet())
      return platform::kErrorFunctionFailed;
  } else {
    if (!havePrimary) return platform::kErrorFunctionFailed;
    IsoVolumeDescriptor::Parse(primary, &chosen);
  }

  m_strLabel = IsoLabelFromVolumeId(chosen.volumeId, m_bJoliet);
  m_nPathTableSize = chosen.pathTableSize;
  m_nPathTableLocation = chosen.pathTableLocation;
  m_bHaveRootRecord = chosen.hasRootRecord;
  m_nRootExtent = chosen.rootExtent;
  m_nRootDataLength = chosen.rootDataLength;
  return platform::kErrorSuccess;
}

int KIsoTrackReader::ListDirectories() {
  // A path table larger than any real one is damage: only its first part is read.
  u32 size = std::min(m_nPathTableSize, iso::kMaxPathTableBytes);
  u64 sectors = IsoSectorsFor(size);
  if (m_nMediumSectors != 0) {
    if (m_nPathTableLocation >= m_nMediumSectors && sectors > 0) return platform::kErrorFunctionFailed;
    sectors = std::min<u64>(sectors, m_nMediumSectors - m_nPathTableLocation);
    size = static_cast<u32>(std::min<u64>(size, sectors * iso::kSectorSize));
  }

  CByteBuffer table;
  if (sectors > 0 && !table.Allocate(static_cast<int>(sectors * iso::kSectorSize))) return platform::kErrorNotEnoughMemory;
  if (sectors > 0 && m_pVolume->ReadSectors(m_nPathTableLocation, table.GetData(), static_cast<u32>(sectors)) != 0)
    return platform::kErrorFunctionFailed;

  m_ListedExtents.clear();
  m_nSectorBudget = IsoDirectorySectorBudget(m_nMediumSectors);
  m_ParentGivenLengths.clear();
  if (m_bHaveRootRecord) m_ParentGivenLengths.emplace(m_nRootExtent, m_nRootDataLength);

  const std::span<const u8> bytes(table.GetData(), size);
  // Every directory the table names, so that no directory's length runs into another.
  m_DirectoryExtents.clear();
  for (u32 offset = 0; offset < size;) {
    IsoPathTableRecord record;
    const u32 used = IsoPathTableRecord::Parse(bytes.subspan(offset), &record);
    if (used == 0) break;
    m_DirectoryExtents.insert(record.extent);
    offset += used;
  }

  u32 offset = 0;
  for (u32 number = 0; offset < size; ++number) {
    IsoPathTableRecord record;
    const u32 used = IsoPathTableRecord::Parse(bytes.subspan(offset), &record);
    if (used == 0) break;
    offset += used;
    Step();
    if (number == 0) {
      ReadDirectory(record.extent, 0);
      continue;
    }
    IsoEntry entry;
    entry.name = IsoPathTableName(record.identifier, m_bJoliet);
    if (entry.name.empty()) break;
    entry.id = iso::kPathTableIdBase + number;
    entry.parentId = record.parentNumber == 1 ? 0 : iso::kPathTableIdBase - 1 + record.parentNumber;
    entry.isDirectory = true;
    if (m_pSink->AddEntry(entry)) ReadDirectory(record.extent, entry.id);
  }
  return platform::kErrorSuccess;
}

void KIsoTrackReader::ReadDirectory(u32 extent, u32 directoryId) {
  if (extent == 0xFFFFFFFFu) return;
  // Two path-table records naming one extent would list its files twice.
  if (!m_ListedExtents.insert(extent).second) return;

  // The directory's length is its own entry's, the first record of its first sector.
  // When that sector cannot be read (or reads as zeros) or opens with some other
  // record, the length its parent's record gave stands in, so the readable rest of
  // the directory is still listed.
  const auto given = m_ParentGivenLengths.find(extent);
  const bool haveGivenLength = given != m_ParentGivenLengths.end();
  std::array<u8, iso::kSectorSize> sector;
  u64 sectors = haveGivenLength ? IsoDirectorySectors(given->second) : 1;
  // Files come out of the joiner, whole or record by record, numbered as they come.
  KIsoSectionJoiner files([&](const IsoEntry& file) {
    IsoEntry entry = file;
    entry.id = iso::kFileIdBase + static_cast<u32>(*m_pFileCounter);
    if (m_pSink->AddEntry(entry)) ++*m_pFileCounter;
  });
  for (u64 s = extent; s < static_cast<u64>(extent) + sectors; ++s) {
    if (m_nMediumSectors != 0 && s >= m_nMediumSectors) break;
    if (s > extent && m_DirectoryExtents.count(static_cast<u32>(s))) break;
    if (m_nSectorBudget == 0) break;
    --m_nSectorBudget;
    if (m_pVolume->ReadSectors(s, sector.data(), 1) != 0) {
      files.Interrupt();
      continue;
    }

    u32 offset = 0;
    for (;;) {
      IsoDirectoryRecord record;
      const auto parsed = IsoDirectoryRecord::Parse(sector, offset, &record);
      // A directory's sectors all hold records: one without any (a drive gives zeros
      // for a sector it cannot read) has lost them.
      if (parsed == IsoDirectoryRecord::kBroken || (parsed == IsoDirectoryRecord::kEnd && offset == 0)) {
        files.Interrupt();
        break;
      }
      if (parsed == IsoDirectoryRecord::kEnd) break;
      Step();
      const bool first = s == extent && offset == 0;
      offset += record.length;
      if (parsed == IsoDirectoryRecord::kBadRecord) {
        files.Interrupt();
        continue;
      }
      if (first && (record.extent == extent || !haveGivenLength)) sectors = IsoDirectorySectors(record.dataLength);
      if (record.IsDirectory()) {
        files.Interrupt();
        RememberChildLength(record);
        continue;
      }

      IsoEntry entry;
      entry.name = IsoDirectoryRecordName(record.identifier, m_bJoliet);
      entry.parentId = directoryId;
      entry.hasData = true;
      entry.dataLength = record.dataLength;
      entry.extent = record.extent;
      entry.fileTime = IsoDateToFileTime(record.date);
      files.AddFile(record, entry, !entry.name.empty() && IsoEntryFitsMedium(entry, m_nMediumSectors));
    }
  }
  files.Finish();
}

void KIsoTrackReader::RememberChildLength(const IsoDirectoryRecord& record) {
  // Only directories the path table names are listed, and it lists parents first.
  if (!m_DirectoryExtents.count(record.extent) || m_ListedExtents.count(record.extent)) return;
  m_ParentGivenLengths.emplace(record.extent, record.dataLength);
}
