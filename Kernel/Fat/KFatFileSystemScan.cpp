// The Full Scan through the sieve: every sector of the medium passes FatCandidateSieve
// once, and the end of the pass trims, drops and orders the candidates it made.
#include "platform/Win32Error.h"
#include "Kernel/Base/Trace.h"
#include "Kernel/Fat/FatCandidateList.h"
#include "Kernel/Fat/KFatFileSystem.h"

using namespace fat;

int KFatFileSystem::Begin_ScanFS() {
  if (!m_pVolume || m_nBytesPerSector == 0) return platform::kErrorNoVolume;
  m_Nodes.SetOwner(this);
  m_Nodes.Clear();
  m_Sieve.Clear();
  // The sieve measures entries against the volume alone.
  ResetFatState();
  return platform::kErrorSuccess;
}

int KFatFileSystem::ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) {
  if (m_nBytesPerSector == 0 || !m_pVolume) return platform::kErrorDiscNoVolume;
  if (!data) return platform::kErrorSuccess;
  ScanStats ignored;
  if (!stats) stats = &ignored;
  m_Sieve.Measure(VolumeView(), EntryLimits());
  for (u32 i = 0; i < sectorCount; ++i) {
    m_Sieve.SieveSector(stats, static_cast<u32>(firstSector + i), data + u64{i} * m_nBytesPerSector);
  }
  return platform::kErrorSuccess;
}

int KFatFileSystem::End_ScanFS() {
  TracePrint("Begin-KFatFileSystem::End_ScanFS\n");
  m_Sieve.EndPass();
  TracePrint("SetMaxValue\n");
  SetMaxValue(1);
  TracePrint("End SetMaxValue\n");
  TrimAndDropCandidates(&m_FsInfoArray, m_nVolumeSectors, this);
  OrderCandidates(&m_FsInfoArray, this);
  TracePrint("End-KFatFileSystem::End_ScanFS\n");
  return platform::kErrorSuccess;
}
