// Where a tool-made ISO9660 image keeps its root directory, for the tests and benches
// that lay damage over the folders recorded after it.
#pragma once

#include <filesystem>
#include <fstream>
#include <vector>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/Base/Types.h"
#include "Kernel/Iso/IsoConstants.h"

namespace testsupport {

// The first sector of the root directory, from the record in the volume descriptor at
// sector 16; 0 when the image is too short to hold that sector.
inline u64 IsoRootDirectorySector(const std::filesystem::path& image) {
  std::vector<u8> descriptor(iso::kSectorSize);
  std::ifstream in(image, std::ios::binary);
  in.seekg(std::streamoff{iso::kDescriptorFirstSector} * iso::kSectorSize);
  if (!in.read(reinterpret_cast<char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()))) return 0;
  return ReadLe32(descriptor.data() + iso::kVdRootDirectoryRecord + iso::kDrExtent);
}

}  // namespace testsupport
