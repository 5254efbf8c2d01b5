// Small plug-ins for the loader's tests, one source built once per configuration:
//   TEST_PLUGIN_FIRST        alpha, beta (refuses Initiate), a type that cannot be made, gamma
//   TEST_PLUGIN_SECOND       delta, epsilon
//   TEST_PLUGIN_EMPTY        a factory that offers no types
//   TEST_PLUGIN_NULL_FACTORY an export that gives no factory
//   TEST_PLUGIN_NO_EXPORT    no export at all
// Every call the host makes is appended, one line each, to the file named by
// ORVANE_TEST_PLUGIN_LOG, so a test sees the order of calls across plug-ins.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "IRawFileTypeFactory.h"

namespace {

void LogEvent(const char* what, const char* name) {
  const char* path = std::getenv("ORVANE_TEST_PLUGIN_LOG");
  if (!path) return;
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s %s\n", what, name);
    std::fclose(file);
  }
}

struct FakeTypeEntry {
  const char* extension;  // null: the type cannot be made
  const char* description;
  int accepts;
};

#if defined(TEST_PLUGIN_FIRST)
constexpr FakeTypeEntry kTypes[] = {
    {"alpha", "Alpha File", 1},
    {"beta", "Beta File", 0},
    {nullptr, nullptr, 0},
    {"gamma", "Gamma File", 1},
};
#elif defined(TEST_PLUGIN_SECOND)
constexpr FakeTypeEntry kTypes[] = {
    {"delta", "Delta File", 1},
    {"epsilon", "Epsilon File", 1},
};
#endif

#if defined(TEST_PLUGIN_FIRST) || defined(TEST_PLUGIN_SECOND)
constexpr int32_t kTypeCount = static_cast<int32_t>(sizeof(kTypes) / sizeof(kTypes[0]));
#else
constexpr int32_t kTypeCount = 0;
#endif

void CopyText(const char* text, char* buffer, int32_t size) {
  if (buffer && size > 0) std::strncpy(buffer, text, static_cast<size_t>(size) - 1);
}

// Reports the whole block as one file, and a second file at the sector after the
// block whose size is the first byte read there through the volume.
class KFakeFileType final : public IRawFileType {
 public:
  explicit KFakeFileType(const FakeTypeEntry& entry) : m_Entry(entry) { LogEvent("create", entry.extension); }

  int32_t Initiate() noexcept override {
    LogEvent("initiate", m_Entry.extension);
    return m_Entry.accepts;
  }
  void GetDescription(char* buffer, int32_t size) noexcept override { CopyText(m_Entry.description, buffer, size); }
  void GetExtension(char* buffer, int32_t size) noexcept override { CopyText(m_Entry.extension, buffer, size); }
  int32_t BeginScan() noexcept override { return Initiate(); }
  int32_t EndScan() noexcept override { return Initiate(); }
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override {
    LogEvent("scan", m_Entry.extension);
    if (!block || !sink) return 0;
    RawFoundFile whole = {block->firstSector, int64_t{block->sectorCount} * block->sectorSize};
    sink->AddFoundFile(&whole);
    unsigned char sector[kRawVolumeSectorBytes] = {};
    const uint64_t after = block->firstSector + static_cast<uint64_t>(block->sectorCount);
    if (block->volume) block->volume->ReadSectors(after, sector, 1);
    RawKindedFoundFile next = {};
    next.startSector = after;
    next.size = sector[0];
    next.kind = 7;
    sink->AddFoundFile(&next);
    return 1;
  }
  int64_t SetMaxFileSize(int64_t max) noexcept override { return max; }
  int32_t Reserved7(int32_t) noexcept override { return 0; }
  void Release() noexcept override {
    LogEvent("release", m_Entry.extension);
    delete this;
  }
  int32_t Reserved9(int32_t) noexcept override { return 0; }
  int32_t GetSizeLimits(int32_t, void*, int32_t) noexcept override { return 0; }

 private:
  ~KFakeFileType() override = default;

  FakeTypeEntry m_Entry;
};

class KFakeFactory final : public IRawFileTypeFactory {
 public:
  int32_t GetCount() noexcept override { return kTypeCount; }
  IRawFileType* CreateFileType(int32_t index) noexcept override {
#if defined(TEST_PLUGIN_FIRST) || defined(TEST_PLUGIN_SECOND)
    if (index < 0 || index >= kTypeCount || !kTypes[index].extension) return nullptr;
    return new (std::nothrow) KFakeFileType(kTypes[index]);
#else
    (void)index;
    return nullptr;
#endif
  }
};

}  // namespace

#if defined(TEST_PLUGIN_NO_EXPORT)
extern "C" __attribute__((visibility("default"))) int NotTheFactory() { return 1; }
#else
extern "C" __attribute__((visibility("default"))) IRawFileTypeFactory* GetRawFileTypeFactory() noexcept {
#if defined(TEST_PLUGIN_NULL_FACTORY)
  LogEvent("factory", "null");
  return nullptr;
#else
  static KFakeFactory factory;
  LogEvent("factory", "given");
  return &factory;
#endif
}
#endif
