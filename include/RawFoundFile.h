// What a recogniser reports: one found file, and the host's list it is added to.
#pragma once

#include <cstdint>

struct RawFoundFile {
  uint64_t startSector;  // absolute sector on the medium
  int64_t size;          // bytes; 0 leaves the size to the host, within the type's limits
};

// The result record of the shared parsing engines. It is passed to AddFoundFile as it
// is; the host reads only the leading RawFoundFile.
struct RawKindedFoundFile : RawFoundFile {
  int32_t kind;
};

// The found-file list as a recogniser sees it. The engine's KRawFoundFileList derives
// from this class; the host empties it before each scan call and reads it afterwards.
class IRawFoundFileSink {
 public:
  // Appends a copy of the record; the pointer need only be valid during the call.
  virtual void AddFoundFile(const RawFoundFile* file) noexcept = 0;

 protected:
  // The plug-in never deletes the host's list.
  ~IRawFoundFileSink() = default;
};
