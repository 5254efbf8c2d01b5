#include "platform/Device/Emulated/DiscImage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/Device/Emulated/CueFileLookup.h"
#include "platform/Device/Emulated/CueSheet.h"
#include "platform/Device/Emulated/RawSector.h"
#include "platform/Win32Error.h"

namespace platform::emulated {

namespace fs = std::filesystem;

namespace {

SectorKind KindOf(CueTrackMode mode) {
  switch (mode) {
    case CueTrackMode::Mode1Raw: return SectorKind::Mode1Raw;
    case CueTrackMode::Mode2Raw: return SectorKind::Mode2Raw;
    case CueTrackMode::Audio: return SectorKind::Audio;
  }
  return SectorKind::Audio;
}

}  // namespace

bool IsCueSheetPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".cue";
}

int DiscImage::Open(const std::string& path, std::unique_ptr<DiscImage>* out, std::string* detail) {
  out->reset();
  detail->clear();
  auto image = std::unique_ptr<DiscImage>(new DiscImage());
  int result = IsCueSheetPath(path) ? OpenCue(path, image.get(), detail)
                                    : OpenPlain(path, image.get(), detail);
  if (result == kErrorSuccess) *out = std::move(image);
  return result;
}

int DiscImage::OpenSpan(const std::string& path, uint32_t sectorSize, Span* span,
                        std::string* detail) {
  int result = span->file.Open(path);
  if (result != kErrorSuccess) {
    *detail = "cannot open " + path;
    return result;
  }
  result = LoadReadableAreas(path, &span->readable);
  if (result != kErrorSuccess) {
    *detail = "cannot read " + path + ".map";
    return result;
  }
  span->sectorSize = sectorSize;
  span->sectorCount = span->file.Size() / sectorSize;
  return kErrorSuccess;
}

int DiscImage::OpenPlain(const std::string& path, DiscImage* image, std::string* detail) {
  Span span;
  int result = OpenSpan(path, static_cast<uint32_t>(kUserDataSize), &span, detail);
  if (result != kErrorSuccess) return result;
  image->sectorCount_ = span.sectorCount;
  DiscTrack track;
  track.number = 1;
  track.kind = SectorKind::Mode1Cooked;
  track.size = span.sectorCount;
  image->tracks_.push_back(track);
  image->spans_.push_back(std::move(span));
  return kErrorSuccess;
}

int DiscImage::OpenCue(const std::string& path, DiscImage* image, std::string* detail) {
  ImageFile cueFile;
  int result = cueFile.Open(path);
  if (result != kErrorSuccess) {
    *detail = "cannot open " + path;
    return result;
  }
  if (cueFile.Size() > kMaxCueSheetSize) {
    *detail = path + ": cue sheet too large";
    return kErrorInvalidData;
  }
  std::string text(static_cast<size_t>(cueFile.Size()), '\0');
  if (!cueFile.ReadAt(0, text.data(), text.size())) {
    *detail = "cannot read " + path;
    return kErrorIoDevice;
  }
  CueSheet sheet;
  std::string reason;
  if (ParseCueSheet(text, &sheet, &reason) != kErrorSuccess) {
    *detail = path + ": " + reason;
    return kErrorInvalidData;
  }

  fs::path cueFolder = fs::path(path).parent_path();
  uint64_t nextLba = 0;
  for (const std::string& name : sheet.files) {
    Span span;
    fs::path file;
    if (FindCueSheetFile(cueFolder, name, &file) == CueFileLookup::kAmbiguous) {
      *detail = path + ": more than one file in its folder is named \"" + name + "\" in some case";
      return kErrorFileNotFound;
    }
    result = OpenSpan(file.string(), static_cast<uint32_t>(kRawSectorSize), &span, detail);
    if (result != kErrorSuccess) return result;
    span.firstLba = nextLba;
    nextLba += span.sectorCount;
    image->spans_.push_back(std::move(span));
  }
  image->sectorCount_ = nextLba;

  auto global = [&](const CuePosition& p) { return image->spans_[p.file].firstLba + p.frame; };
  for (const CueTrack& entry : sheet.tracks) {
    const Span& span = image->spans_[entry.index1.file];
    if (entry.index1.frame >= span.sectorCount) {
      *detail = path + ": track " + std::to_string(entry.number) + " starts beyond the end of " +
                span.file.Path();
      return kErrorInvalidData;
    }
    DiscTrack track;
    track.number = entry.number;
    track.kind = KindOf(entry.mode);
    track.start = global(entry.index1);
    track.firstSector = entry.index0 ? std::min(global(*entry.index0), track.start) : track.start;
    if (!image->tracks_.empty()) {
      const DiscTrack& previous = image->tracks_.back();
      if (track.firstSector <= previous.start) {
        *detail = path + ": track " + std::to_string(entry.number) + " overlaps the one before";
        return kErrorInvalidData;
      }
    }
    image->tracks_.push_back(track);
  }
  image->tracks_.front().firstSector = 0;
  for (size_t i = 0; i < image->tracks_.size(); ++i) {
    uint64_t end = i + 1 < image->tracks_.size() ? image->tracks_[i + 1].start : image->sectorCount_;
    image->tracks_[i].size = end - image->tracks_[i].start;
  }
  return kErrorSuccess;
}

const DiscTrack* DiscImage::TrackAt(uint64_t lba) const {
  if (lba >= sectorCount_ || tracks_.empty()) return nullptr;
  auto after = std::upper_bound(tracks_.begin(), tracks_.end(), lba,
                                [](uint64_t value, const DiscTrack& t) { return value < t.firstSector; });
  return after == tracks_.begin() ? nullptr : &*(after - 1);
}

const DiscImage::Span* DiscImage::SpanAt(uint64_t lba) const {
  for (const Span& span : spans_) {
    if (lba >= span.firstLba && lba - span.firstLba < span.sectorCount) return &span;
  }
  return nullptr;
}

SectorResult DiscImage::ReadSectorBytes(const Span& span, uint64_t lba, uint32_t offset,
                                        uint32_t length, uint8_t* out) const {
  uint64_t sectorOffset = (lba - span.firstLba) * span.sectorSize;
  if (!span.readable.IsReadable(sectorOffset, span.sectorSize)) return SectorResult::Unreadable;
  if (!span.file.ReadAt(sectorOffset + offset, out, length)) return SectorResult::Unreadable;
  return SectorResult::Ok;
}

SectorResult DiscImage::ReadUserData(uint64_t lba, uint8_t* out) const {
  const DiscTrack* track = TrackAt(lba);
  const Span* span = SpanAt(lba);
  if (track == nullptr || span == nullptr) return SectorResult::OutOfRange;
  uint32_t offset = 0;
  switch (track->kind) {
    case SectorKind::Audio: return SectorResult::IllegalMode;
    case SectorKind::Mode1Cooked: offset = 0; break;
    case SectorKind::Mode1Raw: offset = kMode1UserDataOffset; break;
    case SectorKind::Mode2Raw: offset = kMode2Form1UserDataOffset; break;
  }
  return ReadSectorBytes(*span, lba, offset, kUserDataSize, out);
}

SectorResult DiscImage::ReadRawSector(uint64_t lba, uint8_t* out) const {
  const DiscTrack* track = TrackAt(lba);
  const Span* span = SpanAt(lba);
  if (track == nullptr || span == nullptr) return SectorResult::OutOfRange;
  if (span->sectorSize == kRawSectorSize) return ReadSectorBytes(*span, lba, 0, kRawSectorSize, out);
  uint8_t user[kUserDataSize];
  SectorResult result = ReadSectorBytes(*span, lba, 0, kUserDataSize, user);
  if (result != SectorResult::Ok) return result;
  BuildMode1Sector(static_cast<uint32_t>(lba), user, out);
  return SectorResult::Ok;
}

}  // namespace platform::emulated
