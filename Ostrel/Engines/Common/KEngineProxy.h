// A stateless recogniser that stands for one kind of a shared engine: it forwards each
// block to the engine with its kind and resets the engine at Initiate, BeginScan and
// EndScan. The engine is process-wide; a proxy never owns it.
#pragma once

#include <cstdint>

#include "Base/RawFileTypeTable.h"
#include "Base/RawTypeSlots.h"
#include "IRawFileType.h"

// Engine gives: static Engine& Instance(), void Reset(),
// void ScanFor(const RawScanBlock*, IRawFoundFileSink*, int32_t kind).
template <class Engine>
class KEngineProxy : public IRawFileType {
 public:
  KEngineProxy(RawFileTypeIndex index, int32_t kind) : m_Index(index), m_Kind(kind) {}

  int32_t Initiate() noexcept override {
    Engine::Instance().Reset();
    return 1;
  }
  void GetDescription(char* buffer, int32_t size) noexcept override {
    const RawFileTypeRow* row = GetRawFileTypeRow(m_Index);
    CopyTypeText(row ? row->description : "", buffer, size);
  }
  void GetExtension(char* buffer, int32_t size) noexcept override {
    const RawFileTypeRow* row = GetRawFileTypeRow(m_Index);
    CopyTypeText(row ? row->extension : "", buffer, size);
  }
  int32_t BeginScan() noexcept override { return Initiate(); }
  int32_t EndScan() noexcept override { return Initiate(); }
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override {
    Engine::Instance().ScanFor(block, sink, m_Kind);
    return 0;
  }
  // A proxy keeps no maximum of its own; the engine applies its own.
  int64_t SetMaxFileSize(int64_t max) noexcept override { return max; }
  int32_t Reserved7(int32_t) noexcept override { return 0; }
  void Release() noexcept override { delete this; }
  int32_t Reserved9(int32_t) noexcept override { return 0; }
  int32_t GetSizeLimits(int32_t, void*, int32_t) noexcept override { return kRawResultSuccess; }

  int32_t GetKind() const { return m_Kind; }

 protected:
  ~KEngineProxy() override = default;

 private:
  RawFileTypeIndex m_Index;
  int32_t m_Kind;
};
