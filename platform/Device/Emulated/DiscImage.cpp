/*
 * Presents one image file, or the files of a cue sheet, as a single run of numbered sectors.
 * Opening builds two tables over the same numbering: spans_ says which file holds a sector and
 * which of its bytes are readable, and tracks_ says what kind of sector it is. A read looks up
 * both tables, cuts the request where either the track or the file changes, and converts sectors
 * when the file stores another size than the caller wants. The track lookup depends on the
 * ordering that OpenCue checks while it builds the tracks.
 */
#include "platform/Device/Emulated/DiscImage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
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
  // The openers fill a private image, so *out stays empty unless the whole open succeeds.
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
    *detail = "cannot read " + MapfilePathFor(path);
    return result;
  }
  span->sectorSize = sectorSize;
  // The division drops an incomplete sector at the end: 5000 bytes in sectors of 2048 make 2
  // sectors.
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
    // Only an ambiguous name stops here. For a missing one, file holds the path that was tried, so
    // OpenSpan fails on it and names it in detail.
    if (FindCueSheetFile(cueFolder, name, &file) == CueFileLookup::kAmbiguous) {
      *detail = path + ": more than one file in its folder is named \"" + name + "\" in some case";
      return kErrorFileNotFound;
    }
    result = OpenSpan(file.string(), static_cast<uint32_t>(kRawSectorSize), &span, detail);
    if (result != kErrorSuccess) return result;
    // The files are laid end to end: with 1000 and 500 sectors they begin at 0 and 1000, and frame
    // 150 of the second is sector 1150.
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
    // INDEX 00 may lie in an earlier file, at a frame past that file's end, which could map it
    // beyond INDEX 01. The minimum keeps firstSector from passing start.
    track.firstSector = entry.index0 ? std::min(global(*entry.index0), track.start) : track.start;
    if (!image->tracks_.empty()) {
      const DiscTrack& previous = image->tracks_.back();
      // Makes firstSector rise strictly from track to track, as the binary search in TrackAt
      // needs, and leaves the previous track at least its starting sector.
      if (track.firstSector <= previous.start) {
        *detail = path + ": track " + std::to_string(entry.number) + " overlaps the one before";
        return kErrorInvalidData;
      }
    }
    image->tracks_.push_back(track);
  }
  // Sectors before the first index go to the first track, so that TrackAt finds a track for each
  // sector of the image. The parser refuses a sheet without tracks, so front() exists.
  image->tracks_.front().firstSector = 0;
  for (size_t i = 0; i < image->tracks_.size(); ++i) {
    // size runs up to the next track's INDEX 01 and so includes that track's pregap, whereas
    // TrackEnd stops at its firstSector.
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
    // The comparison comes first so that the unsigned subtraction cannot wrap. A file with no
    // whole sector never matches.
    if (lba >= span.firstLba && lba - span.firstLba < span.sectorCount) return &span;
  }
  return nullptr;
}

// track must be an element of tracks_ itself, not a copy, as its index comes from its address.
uint64_t DiscImage::TrackEnd(const DiscTrack& track) const {
  const size_t index = static_cast<size_t>(&track - tracks_.data());
  return index + 1 < tracks_.size() ? tracks_[index + 1].firstSector : sectorCount_;
}

DiscImage::Run DiscImage::ReadUserData(uint64_t lba, uint32_t count, uint8_t* out) const {
  return ReadSectors(lba, count, false, out);
}

DiscImage::Run DiscImage::ReadRawSectors(uint64_t lba, uint32_t count, uint8_t* out) const {
  return ReadSectors(lba, count, true, out);
}

DiscImage::Run DiscImage::ReadSectors(uint64_t lba, uint32_t count, bool raw, uint8_t* out) const {
  const size_t outSize = raw ? kRawSectorSize : kUserDataSize;
  Run run;
  while (run.sectors < count) {
    const uint64_t at = lba + run.sectors;
    const DiscTrack* track = TrackAt(at);
    const Span* span = SpanAt(at);
    if (track == nullptr || span == nullptr) {
      run.stop = SectorResult::OutOfRange;
      break;
    }
    if (!raw && track->kind == SectorKind::Audio) {
      run.stop = SectorResult::IllegalMode;
      break;
    }
    // Both ends lie beyond at, because the lookups chose a track and a span that contain it, so
    // each pass asks for at least one sector.
    const uint64_t end = std::min(TrackEnd(*track), span->firstLba + span->sectorCount);
    const auto together = static_cast<uint32_t>(std::min<uint64_t>(count - run.sectors, end - at));
    const Run part = ReadFromSpan(*track, *span, at, together, raw, out + run.sectors * outSize);
    // A failed file read gives up the whole request: part reports 0 sectors, even if earlier
    // passes filled some of out.
    if (part.stop == SectorResult::FileReadFailed) return part;
    run.sectors += part.sectors;
    if (part.stop != SectorResult::Ok) {
      run.stop = part.stop;
      break;
    }
  }
  return run;
}

DiscImage::Run DiscImage::ReadFromSpan(const DiscTrack& track, const Span& span, uint64_t lba, uint32_t count,
                                       bool raw, uint8_t* out) const {
  const uint64_t first = lba - span.firstLba;
  const uint64_t readable = span.readable.ReadablePrefix(first * span.sectorSize, uint64_t{count} * span.sectorSize);
  // Only whole sectors count. If 5000 of the bytes asked for are readable and a sector has 2352,
  // mapped holds 2 sectors and Unreadable, and those 2 are still read.
  const Run mapped{static_cast<uint32_t>(readable / span.sectorSize),
                   readable < uint64_t{count} * span.sectorSize ? SectorResult::Unreadable : SectorResult::Ok};
  constexpr Run kFileFailed{0, SectorResult::FileReadFailed};
  count = mapped.sectors;
  const size_t outSize = raw ? kRawSectorSize : kUserDataSize;
  if (span.sectorSize == outSize) return ReadFileSectors(span, first, count, out) ? mapped : kFileFailed;

  // The file holds the other kind of sector: read a block, then take or make each.
  constexpr uint32_t kBlockSectors = 64;
  // Used only when user data is taken out of raw sectors; ReadSectors has turned audio away by
  // then.
  const size_t userOffset = track.kind == SectorKind::Mode2Raw ? kMode2Form1UserDataOffset : kMode1UserDataOffset;
  std::vector<uint8_t> block(size_t{std::min(count, kBlockSectors)} * span.sectorSize);
  for (uint32_t done = 0; done < count;) {
    const uint32_t want = std::min(count - done, kBlockSectors);
    if (!ReadFileSectors(span, first + done, want, block.data())) return kFileFailed;
    for (uint32_t i = 0; i < want; ++i) {
      const uint8_t* sector = block.data() + size_t{i} * span.sectorSize;
      uint8_t* target = out + size_t{done + i} * outSize;
      // The sizes differ here, so a raw request means that the file holds user data only, and the
      // full sector is built from that data and the sector's number.
      if (raw) {
        BuildMode1Sector(static_cast<uint32_t>(lba + done + i), sector, target);
      } else {
        std::memcpy(target, sector + userOffset, kUserDataSize);
      }
    }
    done += want;
  }
  return mapped;
}

bool DiscImage::ReadFileSectors(const Span& span, uint64_t first, uint32_t count, uint8_t* out) {
  // With count 0, as when the first sector is unreadable, the file is not touched.
  return count == 0 || span.file.ReadAt(first * span.sectorSize, out, size_t{count} * span.sectorSize);
}

bool DiscImage::HasReadableSector() const {
  return std::any_of(spans_.begin(), spans_.end(), [](const Span& span) {
    return span.readable.HasReadableBlock(span.sectorSize, span.sectorCount);
  });
}

std::vector<std::string> DiscImage::FilesWithoutReadableSector() const {
  std::vector<std::string> files;
  for (const Span& span : spans_) {
    // HasReadableBlock is also false for a file with no whole sector, so the count is tested first
    // to leave such a file out.
    if (span.sectorCount > 0 && !span.readable.HasReadableBlock(span.sectorSize, span.sectorCount))
      files.push_back(span.file.Path());
  }
  return files;
}

}  // namespace platform::emulated
