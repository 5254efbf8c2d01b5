// The six recognisers the compound-document engine answers, one kind each.
#pragma once

#include "Engines/Common/KEngineProxy.h"
#include "Engines/Ole/KCompoundFileType.h"

// The second argument must be the kind that ExamineCandidate stores with a result, since the
// engine's ScanFor picks results by that number alone.
class KWordFileType final : public KEngineProxy<KCompoundFileType> {
 public:
  KWordFileType() : KEngineProxy(kRawTypeWord, kCompoundKindWord) {}
};

// Differs from its siblings only in the pair of constants, which must name the same format.
class KExcelFileType final : public KEngineProxy<KCompoundFileType> {
 public:
  KExcelFileType() : KEngineProxy(kRawTypeExcel, kCompoundKindExcel) {}
};

class KPowerPointFileType final : public KEngineProxy<KCompoundFileType> {
 public:
  KPowerPointFileType() : KEngineProxy(kRawTypePowerPoint, kCompoundKindPowerPoint) {}
};

// Files classified as kCompoundKindOther have no such class here, so they stay in the cache
// unreported.
class KVisioFileType final : public KEngineProxy<KCompoundFileType> {
 public:
  KVisioFileType() : KEngineProxy(kRawTypeVisio, kCompoundKindVisio) {}
};

class KProjectFileType final : public KEngineProxy<KCompoundFileType> {
 public:
  KProjectFileType() : KEngineProxy(kRawTypeProject, kCompoundKindProject) {}
};

class KPublisherFileType final : public KEngineProxy<KCompoundFileType> {
 public:
  KPublisherFileType() : KEngineProxy(kRawTypePublisher, kCompoundKindPublisher) {}
};
