// The node records of the UDF reader. Nodes carry two reader u32 after the parent
// id: the absolute sector of the entry's file entry and the number of sectors to
// read for it.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"

struct FileNode;
class IVolumeIO;
class KFileNodeTable;

namespace udf {

// Extra node bytes: id, parent id, FE sector, sectors.
constexpr u32 kNodeExtraBytes = 16;
constexpr int kReaderFeSector = 0;
constexpr int kReaderSectors = 4;
// Room of record 0's name, its terminating zero excluded.
constexpr int kRootNameCapacity = 259;

// A new record named name (cut, whole characters kept, to what a table stores), or
// null when the table has no room.
FileNode* MakeUdfRecord(KFileNodeTable* table, const std::string& name, u32 id, u32 parentId, u16 flags,
                        u16 status, u16 attributes);
void SetRecordEntry(FileNode* record, u32 feSector, u32 sectors);
// Records 0 (the drive's title) and 1 ("Lost Files"); false when the table gave no
// node.
[[nodiscard]] bool CreateUdfRootRecords(KFileNodeTable* table, IVolumeIO* volume);
// Renames record 0, whole characters kept within its room.
void SetUdfRootName(KFileNodeTable* table, const std::string& name);

}  // namespace udf
