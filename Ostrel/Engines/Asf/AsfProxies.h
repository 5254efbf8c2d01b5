// The three recognisers the ASF engine answers, one kind each.
#pragma once

#include "Engines/Asf/KASFFileType.h"
#include "Engines/Common/KEngineProxy.h"

// Receives the candidates that declare neither an audio nor a video stream.
class KASFFilesFileType final : public KEngineProxy<KASFFileType> {
 public:
  KASFFilesFileType() : KEngineProxy(kRawTypeASFFiles, kAsfKindOther) {}
};

// Gets a file with audio only when no video stream is declared.
class KWMAFileType final : public KEngineProxy<KASFFileType> {
 public:
  KWMAFileType() : KEngineProxy(kRawTypeWMA, kAsfKindAudio) {}
};

// One video stream is enough, with or without audio.
class KWMVFileType final : public KEngineProxy<KASFFileType> {
 public:
  KWMVFileType() : KEngineProxy(kRawTypeWMV, kAsfKindVideo) {}
};
