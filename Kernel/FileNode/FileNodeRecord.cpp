/*
 * Converts a node to and from its packed record at fixed offsets, so padding and pointer width do
 * not reach the stored bytes; both directions must keep the same offsets and be given the same
 * extraBytes.
 */
#include "Kernel/FileNode/FileNodeRecord.h"

#include <cstring>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/FileNode/FileNode.h"

void EncodeNodeRecord(const FileNode& node, u32 extraBytes, u8* record) {
  WriteLe32(record + 0, 0);
  WriteLe16(record + 4, node.flags);
  WriteLe32(record + 6, 0);
  WriteLe64(record + 10, static_cast<u64>(node.size));
  WriteLe64(record + 18, node.timeOrStart);
  WriteLe16(record + 26, node.typeIndex);
  WriteLe16(record + 28, node.attributes);
  WriteLe16(record + 30, node.status);
  WriteLe32(record + 32, node.id);
  WriteLe32(record + 36, node.parentId);
  // The two ids above are the first 8 extra bytes, so 12 extra bytes copy 4 here. The test also
  // keeps the unsigned subtraction from wrapping below 8.
  if (extraBytes > kNodeRecordCommonExtra) {
    std::memcpy(record + 40, node.ReaderBytes(), extraBytes - kNodeRecordCommonExtra);
  }
}

void DecodeNodeRecord(const u8* record, u32 extraBytes, FileNode* node) {
  node->flags = ReadLe16(record + 4);
  node->size = static_cast<i64>(ReadLe64(record + 10));
  node->timeOrStart = ReadLe64(record + 18);
  node->typeIndex = ReadLe16(record + 26);
  node->attributes = ReadLe16(record + 28);
  node->status = ReadLe16(record + 30);
  node->id = ReadLe32(record + 32);
  node->parentId = ReadLe32(record + 36);
  if (extraBytes > kNodeRecordCommonExtra) {
    std::memcpy(node->ReaderBytes(), record + 40, extraBytes - kNodeRecordCommonExtra);
  }
}
