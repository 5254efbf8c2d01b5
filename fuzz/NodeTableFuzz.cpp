// The node table's record in a scan-result file. The first input byte picks the
// reader's extra bytes (every size a reader uses, and the rest of 0-63); the table is
// loaded from the rest, saved, and the saved bytes must load to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Kernel/FileNode/FileNodeTable.h"
#include "support/FuzzStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const u32 extraBytes = data[0] % 64;
  fuzzing::FuzzStream input(data + 1, size - 1);
  KFileNodeTable table(extraBytes);
  if (!table.Load(&input)) return 0;

  fuzzing::FuzzStream saved;
  if (!table.Save(&saved)) std::abort();
  fuzzing::FuzzStream again(saved.Bytes().data(), saved.Bytes().size());
  KFileNodeTable reloaded(extraBytes);
  if (!reloaded.Load(&again) || reloaded.GetCount() != table.GetCount()) std::abort();
  for (int i = 0; i < table.GetCount(); ++i) {
    const FileNode* a = table.GetAt(i);
    const FileNode* b = reloaded.GetAt(i);
    if (std::strcmp(a->name, b->name) != 0 || a->id != b->id || a->parentId != b->parentId ||
        a->size != b->size)
      std::abort();
  }
  return 0;
}
