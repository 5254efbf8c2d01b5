// The list a recogniser adds its found files to during one scan call. The Deep Scan
// reader empties it before each call and reads it afterwards.
#pragma once

#include <vector>

#include "RawFoundFile.h"

class KRawFoundFileList final : public IRawFoundFileSink {
 public:
  KRawFoundFileList() = default;
  ~KRawFoundFileList() = default;
  KRawFoundFileList(const KRawFoundFileList&) = delete;
  KRawFoundFileList& operator=(const KRawFoundFileList&) = delete;

  void Clear();
  // Appends a copy of the leading RawFoundFile of the record (a shared engine passes
  // a longer record). A null record, or one that cannot be stored, is dropped.
  void AddFoundFile(const RawFoundFile* file) noexcept override;
  int GetCount() const;
  // 1 with a copy of record i; 0 when i is out of range or out is null.
  int GetAt(int i, RawFoundFile* out) const;

 private:
  std::vector<RawFoundFile> m_Files;
};
