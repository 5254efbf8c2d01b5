// The plug-in's one factory: recogniser index i is made by line i of the creator table.
#pragma once

#include <cstdint>
#include <span>

#include "Factory/RawFileTypeCreatorTable.h"
#include "IRawFileTypeFactory.h"

class KRawFileTypeFactory : public IRawFileTypeFactory {
 public:
  KRawFileTypeFactory() : KRawFileTypeFactory(GetRawFileTypeCreatorTable()) {}
  explicit KRawFileTypeFactory(std::span<const RawFileTypeCreator> creators) : m_Creators(creators) {}
  ~KRawFileTypeFactory() override = default;

  int32_t GetCount() noexcept override;
  IRawFileType* CreateFileType(int32_t index) noexcept override;

 private:
  std::span<const RawFileTypeCreator> m_Creators;
};
