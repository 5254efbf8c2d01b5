// The Deep Scan types in factory order: what each recogniser says about itself. A
// recogniser finds its own row by its index, so rows exist before their recognisers.
#pragma once

#include <cstdint>

enum RawFileTypeIndex : int32_t {
  kRawTypeTIFF = 0,
  kRawTypeNEF = 1,
  kRawTypePEF = 2,
  kRawTypeSRF = 3,
  kRawTypeDCR = 4,
  kRawTypeMRW = 5,
  kRawTypeCRW = 6,
  kRawTypeRAF = 7,
  kRawTypeRDC = 8,
  kRawTypeX3F = 9,
  kRawTypeXCF = 10,
  kRawTypeCR2 = 11,
  kRawTypeOrf = 12,
  kRawTypeCAM = 13,
  kRawTypeWord = 14,
  kRawTypeExcel = 15,
  kRawTypePowerPoint = 16,
  kRawTypeVisio = 17,
  kRawTypeProject = 18,
  kRawTypePublisher = 19,
  kRawTypeASFFiles = 20,
  kRawTypeWMA = 21,
  kRawTypeWMV = 22,
  kRawTypeMP3 = 23,
  kRawTypeWAV = 24,
  kRawTypeAVI = 25,
  kRawTypeHTML = 26,
  kRawTypeXML = 27,
  kRawTypeTXT = 28,
  kRawTypeHLP = 29,
  kRawTypeCHM = 30,
  kRawTypePDF = 31,
  kRawTypePST = 32,
  kRawTypeDBX = 33,
  kRawTypeDWG = 34,
  kRawTypePSD = 35,
  kRawTypeCDR = 36,
  kRawTypePSP = 37,
  kRawTypePCX = 38,
  kRawTypeJPG = 39,
  kRawTypeJPGCamera = 40,
  kRawTypeGIF = 41,
  kRawTypeWMF = 42,
  kRawTypeEMF = 43,
  kRawTypePNG = 44,
  kRawTypeSWF = 45,
  kRawTypeBMP = 46,
  kRawTypeCUR = 47,
  kRawTypeICO = 48,
  kRawTypeZIP = 49,
  kRawTypeRAR = 50,
  kRawTypeCAB = 51,
  kRawTypeDOCX = 52,
  kRawTypeXLSX = 53,
  kRawTypePPTX = 54,
  kRawTypeODT = 55,
  kRawTypeODS = 56,
  kRawTypeODP = 57,
  kRawTypeODG = 58,
  kRawTypeODB = 59,
  kRawType3GP = 60,
  kRawTypeM4A = 61,
  kRawTypeMP4 = 62,
  kRawFileTypeTableSize = 63,
};

// What GetSizeLimits answers for the type.
enum class RawLimitsRule : uint8_t {
  Default,  // 0, nothing written
  Camera,   // {10 MiB, 32 MiB}
  Casio,    // {10 MiB, 20 MiB}
};

constexpr int64_t kNoDefaultMaximum = 0;

struct RawFileTypeRow {
  const char* className;
  const char* description;
  const char* extension;  // without a dot
  int64_t defaultMaximum;  // what Initiate sets; kNoDefaultMaximum for types that keep none
  RawLimitsRule limits;
};

// The row of a type index; null outside the table.
const RawFileTypeRow* GetRawFileTypeRow(int32_t index);
