// What the walkers of the ISO9660 reader find, handed to whoever keeps it.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"

struct IsoEntry {
  std::string name;
  u32 id = 0;
  u32 parentId = 0;
  bool isDirectory = false;
  // Size, time and extent are known (files of the Quick Scan, every Full Scan entry).
  bool hasData = false;
  u32 dataLength = 0;
  u32 extent = 0;
  u64 fileTime = 0;
};

class IIsoEntrySink {
 public:
  virtual ~IIsoEntrySink() = default;
  // 1 when the entry was kept, 0 when there was no room for it.
  virtual int AddEntry(const IsoEntry& entry) = 0;
};

// Whether an entry's data lies on a medium of mediumSectors sectors (0: size unknown,
// anything below 2^32 goes). A file must lie wholly on the medium; a directory entry's
// extent must at least start on it. A zero-length file carries no data to check.
bool IsoEntryFitsMedium(const IsoEntry& entry, u64 mediumSectors);
