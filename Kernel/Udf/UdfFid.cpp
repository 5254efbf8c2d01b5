/*
 * Checks and unpacks one file identifier descriptor; the result points into the parsed bytes,
 * which must outlive it and its DecodeName calls.
 */
#include "Kernel/Udf/UdfFid.h"

#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Udf/UdfTag.h"
#include "Kernel/Udf/UdfText.h"

namespace udf {

bool UdfFid::IsDirectory() const { return (characteristics & kFidDirectory) != 0; }
bool UdfFid::IsDeleted() const { return (characteristics & kFidDeleted) != 0; }
bool UdfFid::IsParent() const { return (characteristics & kFidParent) != 0; }

void UdfFid::DecodeName(std::string* out) const {
  // Otherwise the length passed below would be -1.
  if (identifierLength == 0) {
    out->clear();
    return;
  }
  DecodeDString(identifier, static_cast<int>(identifierLength) - 1, out);
}

int ParseFid(std::span<const u8> bytes, UdfFid* out) {
  *out = UdfFid{};
  if (bytes.size() < kFidFixedBytes) return 0;
  const u8* p = bytes.data();
  const u32 lengthFi = p[kFidIdentifierLength];
  const u32 lengthIu = ReadLe16(p + kFidImplementationUseLength);
  // At most 38 + 65535 + 255, so the u32 sum cannot wrap.
  const u32 used = kFidFixedBytes + lengthIu + lengthFi;
  if (used > bytes.size()) return 0;
  UdfTag tag;
  if (!IsSoundDescriptor(bytes, kTagFileIdentifier, &tag)) return 0;
  // Fields are filled only once every check has passed, so a failed parse leaves the defaults.
  out->tagLocation = tag.location;
  out->characteristics = p[kFidCharacteristics];
  out->icbLength = ReadLe32(p + kFidIcbLength) & kExtentLengthMask;
  out->icbBlock = ReadLe32(p + kFidIcbBlock);
  out->identifier = p + kFidFixedBytes + lengthIu;
  out->identifierLength = lengthFi;
  // 43 used bytes give 44; the padding is not checked against bytes, so length can exceed
  // bytes.size() by up to 3.
  out->length = (used + 3) & ~3u;
  return 1;
}

}  // namespace udf
