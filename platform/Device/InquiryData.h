// The identity texts of standard INQUIRY data: vendor (bytes 8-15), product (16-31),
// revision (32-35), each cut at a NUL and trimmed of blanks. A field the reply does
// not reach is empty; one it reaches only in part keeps the part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct InquiryIdentity {
  std::string vendor;
  std::string product;
  std::string revision;
};

InquiryIdentity ParseInquiryIdentity(const uint8_t* data, size_t length);

}  // namespace platform
