// The interface of every file-system reader: the disc object, ISO9660 and Joliet,
// UDF, FAT and Deep Scan. Readers are made only by KFileSystemFactory, which owns
// them; the reader's progress client is its KFileSystemBase.
#pragma once

#include <string>

#include "Kernel/Base/Serializable.h"
#include "Kernel/Base/Types.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/FsInfo.h"
#include "Kernel/FileSystem/KFileSystemBase.h"
#include "Kernel/FileSystem/NameFilter.h"
#include "Kernel/FileSystem/ScanStats.h"

struct FileNode;
class IFileStream;
class IVolumeIO;
class KFileTree;

class IFileSystem : public ISerializable, public KFileSystemBase {
 public:
  ~IFileSystem() override = default;

  // Restore or write the reader's state in a scan-result file: 1 on success, 0 on
  // failure (a flag, not a result number).
  int Load(IDataStream* stream) override = 0;
  int Save(IDataStream* stream) override = 0;

  // The volume to read; every reader keeps its own pointer (not owned).
  virtual void SetVolume(IVolumeIO* volume) = 0;
  virtual IVolumeIO* GetVolume() = 0;

  // Stored by FAT and Deep Scan, ignored by the others.
  virtual void SetSectorSize(u32 value, u32 bytesPerSector) {
    (void)value;
    (void)bytesPerSector;
  }
  virtual u32 GetSectorSize(u32* bytesPerSector) {
    (void)bytesPerSector;
    return 0;
  }

  // A Full Scan: clear earlier results, sieve every chunk of the medium, then turn
  // what was sieved into file systems and entries.
  virtual int Begin_ScanFS() = 0;
  virtual int ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) = 0;
  virtual int End_ScanFS() = 0;

  // 1 when count was written (a flag).
  virtual int GetFsCount(int* count) = 0;
  // 1 with a copy of the public description of file system index, else 0 (a flag).
  virtual int GetFsInfo(int index, FsInfo* out) {
    (void)index;
    (void)out;
    return 0;
  }

  // Fill the node table with what index names (a track, a file system found):
  // platform::kErrorSuccess or a Win32 error number (platform/Win32Error.h), per reader.
  virtual int BuildFileList(int index) = 0;
  // The folder tree of the node table: platform::kErrorSuccess, platform::kErrorInvalidParameter for an
  // empty table, platform::kErrorNotEnoughMemory.
  virtual int BuildTree(KFileTree* tree) = 0;
  // Write the node's data to a new file at path (which a reader may extend, as the
  // disc object adds ".wav"): platform::kErrorSuccess, platform::kErrorFileExists, platform::kErrorCancelled,
  // or another Win32 error number (platform/Win32Error.h).
  virtual int RecoverFile(FileNode* node, std::string* path) = 0;
  // A read stream over the node's data, owned by the caller, or null.
  virtual IFileStream* OpenFile(FileNode* node) = 0;
  // FAT keeps it and lists only names it accepts; the others ignore it.
  virtual void SetFilter(NameFilter* filter) { (void)filter; }
};
