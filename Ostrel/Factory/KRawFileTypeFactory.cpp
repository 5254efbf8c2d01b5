#include "Factory/KRawFileTypeFactory.h"

int32_t KRawFileTypeFactory::GetCount() noexcept { return static_cast<int32_t>(m_Creators.size()); }

IRawFileType* KRawFileTypeFactory::CreateFileType(int32_t index) noexcept {
  // The bound is read through GetCount, as callers see it.
  if (index < 0 || index >= GetCount()) return nullptr;
  if (static_cast<size_t>(index) >= m_Creators.size() || !m_Creators[static_cast<size_t>(index)]) return nullptr;
  return m_Creators[static_cast<size_t>(index)]();
}
