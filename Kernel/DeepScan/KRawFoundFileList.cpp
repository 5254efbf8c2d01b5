/*
 * Collects copies of the reported files in order, so that they can be read back by index.
 */
#include "Kernel/DeepScan/KRawFoundFileList.h"

#include <climits>
#include <cstddef>
#include <new>

void KRawFoundFileList::Clear() {
  m_Files.clear();
  // clear alone keeps the capacity; this asks for the memory back as well.
  m_Files.shrink_to_fit();
}

void KRawFoundFileList::AddFoundFile(const RawFoundFile* file) noexcept {
  // The count is an int; a list that long is not grown further.
  if (!file || m_Files.size() >= static_cast<size_t>(INT_MAX)) return;
  // The method is noexcept, so an escaping bad_alloc would end the program.
  try {
    m_Files.push_back(RawFoundFile{file->startSector, file->size});
  } catch (const std::bad_alloc&) {
  }
}

int KRawFoundFileList::GetCount() const { return static_cast<int>(m_Files.size()); }

int KRawFoundFileList::GetAt(int i, RawFoundFile* out) const {
  if (!out || i < 0 || i >= GetCount()) return 0;
  *out = m_Files[static_cast<size_t>(i)];
  return 1;
}
