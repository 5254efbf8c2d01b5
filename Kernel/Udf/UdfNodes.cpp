/*
 * Makes the nodes of the UDF reader and cuts their names on whole UTF-8 characters before the
 * table sees them. A node is made first and given its file entry's sector and sector count in a
 * second step, so the caller must test it for null in between.
 */
#include "Kernel/Udf/UdfNodes.h"

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/ReaderNodes.h"
#include "Kernel/Udf/UdfText.h"

namespace udf {

FileNode* MakeUdfRecord(KFileNodeTable* table, const std::string& name, u32 id, u32 parentId, u16 flags,
                        u16 status, u16 attributes) {
  return AllocReaderNode(table, CutUtf8(name, KFileNodeTable::kMaxStoredNameLength), id, parentId, flags, status,
                         attributes);
}

void SetRecordEntry(FileNode* record, u32 feSector, u32 sectors) {
  record->SetReaderU32(kReaderFeSector, feSector);
  record->SetReaderU32(kReaderSectors, sectors);
}

bool CreateUdfRootRecords(KFileNodeTable* table, IVolumeIO* volume) {
  // Record 0 gets room for a name of kRootNameCapacity characters, so that the
  // names given to it later fit.
  const std::string title = CutUtf8(DriveTitleOf(volume), kRootNameCapacity);
  return CreateRootAndLostFiles(table, {title, kRootNameCapacity, kNodeStatusExisting});
}

void SetUdfRootName(KFileNodeTable* table, const std::string& name) {
  // The limit is passed twice: once to cut the text, once as the room it goes into.
  SetRootNodeName(table, CutUtf8(name, kRootNameCapacity), kRootNameCapacity);
}

}  // namespace udf
