// The Quick Scan walk of one track: its volume descriptors, the path table of the
// chosen hierarchy, and the files of every directory the path table names.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Iso/IsoEntry.h"

class IVolumeIO;
class KProgressClient;
struct IsoDirectoryRecord;

class KIsoTrackReader {
 public:
  // mediumSectors bounds every extent (0 when the medium's size is unknown);
  // fileCounter numbers the files and is advanced for each file kept.
  KIsoTrackReader(IVolumeIO* volume, int joliet, u64 mediumSectors, IIsoEntrySink* sink,
                  KProgressClient* progress, i32* fileCounter);

  // Finds the descriptors of the track (1-based): 0, or 1627 when the track or the
  // descriptor this hierarchy needs is missing.
  int ReadDescriptors(int track);
  // The volume label of the chosen descriptor; valid after ReadDescriptors.
  const std::string& GetLabel() const { return m_strLabel; }
  // Walks the path table and lists each directory: 0, 1627 when the path table cannot
  // be read, 8 without memory for it.
  int ListDirectories();

 private:
  void ReadDirectory(u32 extent, u32 directoryId);
  // Keeps the length a directory's record gives a child directory that the path
  // table names and that is still to be listed.
  void RememberChildLength(const IsoDirectoryRecord& record);
  void Step();

  IVolumeIO* m_pVolume;
  int m_bJoliet;
  u64 m_nMediumSectors;
  IIsoEntrySink* m_pSink;
  KProgressClient* m_pProgress;
  i32* m_pFileCounter;

  std::string m_strLabel;
  u32 m_nPathTableSize = 0;
  u32 m_nPathTableLocation = 0;
  bool m_bHaveRootRecord = false;
  u32 m_nRootExtent = 0;
  u32 m_nRootDataLength = 0;
  // Directory extents already read, and the directory sectors this walk may still read.
  std::unordered_set<u32> m_ListedExtents;
  std::unordered_set<u32> m_DirectoryExtents;
  // Directory lengths by extent as the parents' records (the root's: the volume
  // descriptor's) give them, for directories whose own entry cannot be read.
  std::unordered_map<u32, u32> m_ParentGivenLengths;
  u64 m_nSectorBudget = 0;
};
