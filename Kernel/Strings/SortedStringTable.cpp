/*
 * Looks up a text by binary search, which needs ascending ids.
 */
#include "Kernel/Strings/SortedStringTable.h"

#include <algorithm>

const char* FindStringById(std::span<const StringEntry> table, int id) {
  const auto it = std::lower_bound(table.begin(), table.end(), id,
                                   [](const StringEntry& e, int value) { return e.id < value; });
  // The search stops at the first id not below the wanted one: 149 lands on 2076, so equality must
  // be checked.
  return it != table.end() && it->id == id ? it->text : nullptr;
}
