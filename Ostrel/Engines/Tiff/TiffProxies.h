// The six recognisers the TIFF engine answers, one kind each. They carry the streaming
// state of every recogniser, but the engine applies its own maximum; GetSizeLimits
// gives the camera limits from the type table.
#pragma once

#include "Base/KRawFileTypeBase.h"
#include "Engines/Tiff/KTIFileType.h"

class KTiffFamilyProxy : public KRawFileTypeBase {
 public:
  KTiffFamilyProxy(RawFileTypeIndex index, int32_t kind) : KRawFileTypeBase(index), m_Kind(kind) {}

  // Also resets the engine, so BeginScan and EndScan do too.
  int32_t Initiate() noexcept override {
    KRawFileTypeBase::Initiate();
    KTIFileType::Instance().Reset();
    return 1;
  }
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override {
    KTIFileType::Instance().ScanFor(block, sink, m_Kind);
    return 0;
  }
  int32_t GetKind() const { return m_Kind; }

 protected:
  ~KTiffFamilyProxy() override = default;

 private:
  int32_t m_Kind;
};

class KTIFFFileType final : public KTiffFamilyProxy {
 public:
  KTIFFFileType() : KTiffFamilyProxy(kRawTypeTIFF, kTiffKindTiff) {}
};

class KNEFFileType final : public KTiffFamilyProxy {
 public:
  KNEFFileType() : KTiffFamilyProxy(kRawTypeNEF, kTiffKindNef) {}
};

class KPEFFileType final : public KTiffFamilyProxy {
 public:
  KPEFFileType() : KTiffFamilyProxy(kRawTypePEF, kTiffKindPef) {}
};

class KSRFFileType final : public KTiffFamilyProxy {
 public:
  KSRFFileType() : KTiffFamilyProxy(kRawTypeSRF, kTiffKindSrf) {}
};

class KDCRFileType final : public KTiffFamilyProxy {
 public:
  KDCRFileType() : KTiffFamilyProxy(kRawTypeDCR, kTiffKindDcr) {}
};

class KCR2FileType final : public KTiffFamilyProxy {
 public:
  KCR2FileType() : KTiffFamilyProxy(kRawTypeCR2, kTiffKindCr2) {}
};
