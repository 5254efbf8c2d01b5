#include "Kernel/FileNode/FileNodeRecord.h"

#include <cstring>

#include "Kernel/FileNode/FileNode.h"

namespace {

void Put16(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
void Put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}
void Put64(u8* p, u64 v) {
  for (int i = 0; i < 8; ++i) p[i] = u8(v >> (8 * i));
}
u16 Get16(const u8* p) { return u16(p[0] | p[1] << 8); }
u32 Get32(const u8* p) {
  return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}
u64 Get64(const u8* p) {
  u64 v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

}  // namespace

void EncodeNodeRecord(const FileNode& node, u32 extraBytes, u8* record) {
  Put32(record + 0, 0);
  Put16(record + 4, node.flags);
  Put32(record + 6, 0);
  Put64(record + 10, static_cast<u64>(node.size));
  Put64(record + 18, node.timeOrStart);
  Put16(record + 26, node.typeIndex);
  Put16(record + 28, node.attributes);
  Put16(record + 30, node.status);
  Put32(record + 32, node.id);
  Put32(record + 36, node.parentId);
  if (extraBytes > kNodeRecordCommonExtra) {
    std::memcpy(record + 40, node.ReaderBytes(), extraBytes - kNodeRecordCommonExtra);
  }
}

void DecodeNodeRecord(const u8* record, u32 extraBytes, FileNode* node) {
  node->flags = Get16(record + 4);
  node->size = static_cast<i64>(Get64(record + 10));
  node->timeOrStart = Get64(record + 18);
  node->typeIndex = Get16(record + 26);
  node->attributes = Get16(record + 28);
  node->status = Get16(record + 30);
  node->id = Get32(record + 32);
  node->parentId = Get32(record + 36);
  if (extraBytes > kNodeRecordCommonExtra) {
    std::memcpy(node->ReaderBytes(), record + 40, extraBytes - kNodeRecordCommonExtra);
  }
}
