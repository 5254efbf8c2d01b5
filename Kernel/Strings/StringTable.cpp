#include "Kernel/Strings/StringTable.h"

#include <algorithm>
#include <iterator>

#include "Kernel/Strings/StringIds.h"

namespace {

struct StringEntry {
  int id;
  const char* text;
};

// Kept in ascending id order for the binary search below.
constexpr StringEntry kStrings[] = {
    {kStrMyDevice, "My Device"},
    {kStrLostFiles, "Lost Files"},
    {kStrUnidentified, "Unidentified"},
};

constexpr bool IsSorted() {
  for (size_t i = 1; i < std::size(kStrings); ++i) {
    if (kStrings[i - 1].id >= kStrings[i].id) return false;
  }
  return true;
}
static_assert(IsSorted(), "string table must be in ascending id order without repeats");

}  // namespace

const char* LoadEngineString(int id) {
  const auto* end = std::end(kStrings);
  const auto* it = std::lower_bound(std::begin(kStrings), end, id,
                                    [](const StringEntry& e, int value) { return e.id < value; });
  return it != end && it->id == id ? it->text : "";
}
