// The recognisers the Office 2007 and OpenDocument engines answer, one kind each.
#pragma once

#include "Engines/Common/KEngineProxy.h"
#include "Engines/Zip/KOffice2007FileType.h"
#include "Engines/Zip/KOpenDocumentScanner.h"

class KDOCXFileType final : public KEngineProxy<KOffice2007FileType> {
 public:
  // Takes no arguments because the factory's creator table makes it through Create, which passes
  // none.
  KDOCXFileType() : KEngineProxy(kRawTypeDOCX, kOffice2007KindWord) {}
};

class KXLSXFileType final : public KEngineProxy<KOffice2007FileType> {
 public:
  KXLSXFileType() : KEngineProxy(kRawTypeXLSX, kOffice2007KindExcel) {}
};

class KPPTXFileType final : public KEngineProxy<KOffice2007FileType> {
 public:
  KPPTXFileType() : KEngineProxy(kRawTypePPTX, kOffice2007KindPowerPoint) {}
};

// From here on the kinds belong to KOpenDocumentScanner, which has its own numbering, so a kind
// has meaning only together with its engine.
class KODTFileType final : public KEngineProxy<KOpenDocumentScanner> {
 public:
  KODTFileType() : KEngineProxy(kRawTypeODT, kOpenDocumentKindText) {}
};

// The kind has to match what IsOpenDocumentHeader stores for a spreadsheet, here 2, while the raw
// type is a separate value.
class KODSFileType final : public KEngineProxy<KOpenDocumentScanner> {
 public:
  KODSFileType() : KEngineProxy(kRawTypeODS, kOpenDocumentKindSpreadsheet) {}
};

class KODPFileType final : public KEngineProxy<KOpenDocumentScanner> {
 public:
  KODPFileType() : KEngineProxy(kRawTypeODP, kOpenDocumentKindPresentation) {}
};

class KODGFileType final : public KEngineProxy<KOpenDocumentScanner> {
 public:
  KODGFileType() : KEngineProxy(kRawTypeODG, kOpenDocumentKindGraphics) {}
};

// Kind 5, the highest the engine defines; the creator table lists these classes in the same order
// as here.
class KODBFileType final : public KEngineProxy<KOpenDocumentScanner> {
 public:
  KODBFileType() : KEngineProxy(kRawTypeODB, kOpenDocumentKindDatabase) {}
};
