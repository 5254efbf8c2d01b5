// What the walkers of the ISO9660 reader find, handed to whoever keeps it.
#pragma once

#include <string>
#include <vector>

#include "Kernel/Base/Types.h"

// One section of a file: the extent and the data length one directory record gives.
struct IsoFileSection {
  u32 extent = 0;
  u32 length = 0;
};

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
  // A file recorded in several sections (records flagged multi-extent, then its last
  // record): every section in record order, the first being extent and dataLength.
  // Empty for a file of one record.
  std::vector<IsoFileSection> sections;

  // The file's size: the sum of its sections' lengths, or its one record's length.
  u64 Size() const;
};

class IIsoEntrySink {
 public:
  virtual ~IIsoEntrySink() = default;
  // 1 when the entry was kept, 0 when there was no room for it.
  virtual int AddEntry(const IsoEntry& entry) = 0;
};

// Whether length bytes from extent lie on a medium of mediumSectors sectors (0: size
// unknown) and within the 2^32 sectors ISO9660 can address. No bytes need no room.
bool IsoRunFitsMedium(u32 extent, u64 length, u64 mediumSectors);

// Whether an entry's data lies on a medium of mediumSectors sectors (0: size unknown,
// anything below 2^32 goes). A file must lie wholly on the medium, every section of
// it; a directory entry's extent must at least start on it. A zero-length file
// carries no data to check.
bool IsoEntryFitsMedium(const IsoEntry& entry, u64 mediumSectors);

// Whether sections follow each other on the disc as one run: every section but the
// last fills whole sectors and the next starts where it ends.
bool IsoSectionsAreOneRun(const std::vector<IsoFileSection>& sections);
