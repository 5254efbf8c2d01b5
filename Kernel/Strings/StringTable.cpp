/*
 * Holds the program's fixed texts and looks them up by id, so callers get an empty string where
 * the search gives null.
 */
#include "Kernel/Strings/StringTable.h"

#include "Kernel/Strings/SortedStringTable.h"
#include "Kernel/Strings/StringIds.h"

namespace {

// In ascending id order: FindStringById searches it by halves.
constexpr StringEntry kStrings[] = {
    {kStrMyDevice, "My Device"},
    {kStrLostFiles, "Lost Files"},
    {kStrUnidentified, "Unidentified"},
};

// An id out of order stops the build, because the search by halves could miss entries.
static_assert(IsSortedById(kStrings), "string table must be in ascending id order without repeats");

}  // namespace

const char* LoadEngineString(int id) {
  const char* text = FindStringById(kStrings, id);
  return text ? text : "";
}
