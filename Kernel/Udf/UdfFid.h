// File identifier descriptors (257): the entries of a directory, one after the
// other, each 38 + L_IU + L_FI bytes rounded up to a multiple of 4.
#pragma once

#include <span>
#include <string>

#include "Kernel/Base/Types.h"
#include "Kernel/Udf/UdfConstants.h"

namespace udf {

struct UdfFid {
  u32 tagLocation = 0;
  u8 characteristics = 0;
  u32 icbLength = 0;
  u32 icbBlock = 0;
  // The identifier's d-string (compression id first) and its length L_FI.
  const u8* identifier = nullptr;
  u32 identifierLength = 0;
  // The descriptor's length with its padding: where the next one starts.
  u32 length = 0;

  bool IsDirectory() const;
  bool IsDeleted() const;
  bool IsParent() const;
  // The decoded identifier; "" for an identifier of length 0.
  void DecodeName(std::string* out) const;
};

// Parses the descriptor at the start of bytes: it must be sound (tag checksum,
// version, CRC within bytes), of identifier 257, and its fixed part, implementation
// use and identifier must lie within bytes. 1 or 0.
int ParseFid(std::span<const u8> bytes, UdfFid* out);

// Hands visit each descriptor of the length bytes of a directory at data, in order;
// deleted entries and the parent entry are passed over. Bytes that hold no sound
// descriptor (an unreadable sector reads as zeros) are passed over too: the next
// descriptor is looked for at the 4-byte steps descriptors are aligned on, so the
// readable rest of the directory is still listed.
template <typename Visit>
void ForEachFid(const u8* data, u64 length, Visit visit) {
  u64 offset = 0;
  UdfFid fid;
  while (offset < length) {
    if (!ParseFid(std::span<const u8>(data + offset, length - offset), &fid)) {
      offset += kFidAlignment;
      continue;
    }
    offset += fid.length;
    if (fid.IsDeleted() || fid.IsParent()) continue;
    visit(fid);
  }
}

}  // namespace udf
