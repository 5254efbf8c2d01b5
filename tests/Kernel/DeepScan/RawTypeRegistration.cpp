/*
 * Loads the bridge plug-in once, gives it a factory over the caller's recognisers, then makes a
 * registry handle so that the registry picks them up. The plug-in folder and the factory must be
 * set before that handle is made. The destructor drops the handle first and then clears both.
 */
#include "RawTypeRegistration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "FakeRawFileType.h"
#include "platform/PluginLibrary.h"

namespace deepscantest {

namespace {

using SetFactoryFn = void (*)(IRawFileTypeFactory*);

SetFactoryFn BridgeSetter() {
  static SetFactoryFn setter = [] {
    // The registry keeps the library loaded for good once it gave a factory; so does this.
    platform::LibraryHandle library = platform::LoadLibrary(ORVANE_RAW_BRIDGE_PLUGIN);
    return library ? reinterpret_cast<SetFactoryFn>(platform::GetProcAddress(library, "RawBridgeSetFactory"))
                   : nullptr;
  }();
  return setter;
}

}  // namespace

IRawFileType* RawTypeRegistration::Factory::CreateFileType(int32_t index) noexcept {
  if (index < 0 || index >= GetCount()) return nullptr;
  // Hands out the caller's own object, not a new one, so the recognisers have to outlive the
  // registration.
  return types[static_cast<size_t>(index)];
}

RawTypeRegistration::RawTypeRegistration(std::vector<FakeRawFileType*> types) {
  m_Factory.types = std::move(types);
  SetFactoryFn setter = BridgeSetter();
  EXPECT_NE(setter, nullptr) << "bridge plug-in " << ORVANE_RAW_BRIDGE_PLUGIN << " not loadable";
  if (setter) setter(&m_Factory);
  KRawScanMgr::SetPluginFolder(std::filesystem::path(ORVANE_RAW_BRIDGE_PLUGIN).parent_path().string());
  m_pHandle = std::make_unique<KRawScanMgr>();
  EXPECT_EQ(m_pHandle->GetTypeCount(), m_Factory.GetCount()) << "another registry handle was alive";
}

RawTypeRegistration::~RawTypeRegistration() {
  // The handle is released while the factory is still in place; the factory is a member and dies
  // with this object.
  m_pHandle.reset();
  KRawScanMgr::SetPluginFolder("");
  if (SetFactoryFn setter = BridgeSetter()) setter(nullptr);
}

}  // namespace deepscantest
