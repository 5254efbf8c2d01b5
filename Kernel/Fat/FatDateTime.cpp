#include "Kernel/Fat/FatDateTime.h"

#include "Kernel/Base/CivilDate.h"

namespace fat {

int DosDateTimeToFileTime(u16 date, u16 time, u64* out) {
  // A DOS date lies in 1980-2107, so a valid one never gives the file time 0.
  *out = calendar::FileTimeFromCivil({1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F, time >> 11,
                                      (time >> 5) & 0x3F, (time & 0x1F) * 2, 0});
  return *out != 0 ? 1 : 0;
}

}  // namespace fat
