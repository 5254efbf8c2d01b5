/*
 * Turns the bytes read of a virtual allocation table into a vector of block numbers: a header test
 * picks the table's form, the form sets where the entries begin and end, and the whole 4-byte
 * values between are copied out.
 */
#include "Kernel/Udf/UdfVat.h"

#include <cstring>
#include <new>

#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"

namespace udf {

namespace {

bool HasVat20Header(std::span<const u8> table, u8 fileType, const u8* lvIdentifier) {
  if (fileType == kFileTypeVat20) return true;
  if (table.size() < kVat20PreviousVat + 4 || !lvIdentifier) return false;
  return std::memcmp(table.data() + kVat20Identifier, lvIdentifier, 4) == 0 &&
         ReadLe32(table.data() + kVat20PreviousVat) == 0xFFFFFFFFu;
}

}  // namespace

int ParseVat(std::span<const u8> data, u64 fileBytes, u8 fileType, const u8* lvIdentifier,
             std::vector<u32>* entries) {
  entries->clear();
  const std::span<const u8> table = fileBytes < data.size() ? data.first(fileBytes) : data;
  size_t first;
  size_t end = table.size();
  if (HasVat20Header(table, fileType, lvIdentifier)) {
    if (table.size() < 2) return 0;
    first = ReadLe16(table.data() + kVat20HeaderLength);
    // A header length equal to the table's size passes and gives no entries; a larger one would
    // make end - first wrap around.
    if (first > end) return 0;
  } else {
    if (end < kVat15TrailerBytes) return 0;
    first = 0;
    end -= kVat15TrailerBytes;
  }
  // A tail of one to three bytes is dropped: 46 bytes in the 1.50 form leave 10 before the
  // trailer, so two entries.
  const size_t count = (end - first) / 4;
  try {
    entries->resize(count);
  } catch (const std::bad_alloc&) {
    entries->clear();
    return 0;
  }
  for (size_t i = 0; i < count; ++i) (*entries)[i] = ReadLe32(table.data() + first + 4 * i);
  return 1;
}

}  // namespace udf
