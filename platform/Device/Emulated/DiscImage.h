// A disc held in image files: its tracks, its sectors, and which sectors can be read.
//
// Two kinds of image:
// - a plain image of 2048-byte sectors (.iso, .img, any name not ending in .cue): one
//   MODE1 data track from LBA 0; a trailing partial sector is not part of the disc;
// - a cue sheet (.cue, see CueSheet.h) over BINARY files of raw 2352-byte sectors.
//
// Addresses of a cue image: the files of the sheet follow one another, and the LBA of
// a sector is its frame number in that sequence, so the LBA of a track is the position
// of its INDEX 01 (a pregap kept in the file as INDEX 00 lies just before it and
// belongs to the same track). The lead-out is the number of whole frames in all
// files. FILE names are taken relative to the cue sheet's folder unless absolute; a
// name not found there is tried once more as its last path component in the cue
// sheet's folder (sheets written elsewhere often carry a foreign folder).
//
// Unreadable sectors: "<file>.map", a GNU ddrescue mapfile beside each image file
// (the plain image or each .bin), lists what was read; a sector is unreadable when
// any of its bytes is not marked finished (DdrescueMap.h). An image file that fails a
// read (one kept on a failing disk) makes the sectors of that read unreadable as well.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Device/Emulated/DdrescueMap.h"
#include "platform/Device/Emulated/ImageFile.h"

namespace platform::emulated {

enum class SectorKind : uint8_t {
  Mode1Cooked,  // 2048-byte sectors of a plain image
  Mode1Raw,     // 2352-byte MODE1 sectors
  Mode2Raw,     // 2352-byte MODE2 sectors; user data read as form 1
  Audio,        // 2352 bytes of PCM
};

struct DiscTrack {
  int number = 0;
  SectorKind kind = SectorKind::Mode1Cooked;
  uint64_t firstSector = 0;  // first sector owned (the pregap's when the file keeps one)
  uint64_t start = 0;        // LBA of INDEX 01, as the table of contents gives it
  uint64_t size = 0;         // sectors from start to the next track's start or the lead-out

  bool IsData() const { return kind != SectorKind::Audio; }
};

enum class SectorResult : uint8_t {
  Ok,
  OutOfRange,
  IllegalMode,
  Unreadable,      // a sector the mapfile marks unreadable
  FileReadFailed,  // the image file failed a read: which sector is bad is not known
};

class DiscImage {
 public:
  // Opens an image by its path. Returns 0, 2 when the image or a file it names is
  // missing, 13 when a cue sheet is malformed or names tracks beyond its files, or
  // another Win32 error; detail gets a short reason.
  static int Open(const std::string& path, std::unique_ptr<DiscImage>* out, std::string* detail);

  uint64_t SectorCount() const { return sectorCount_; }
  // False when the mapfiles leave no whole sector of the disc readable.
  bool HasReadableSector() const;
  // The image files (the plain image, or the cue sheet's .bin files) that hold sectors
  // of which their mapfiles leave none readable.
  std::vector<std::string> FilesWithoutReadableSector() const;
  const std::vector<DiscTrack>& Tracks() const { return tracks_; }
  // The track owning an LBA (the one whose firstSector is the last not above it).
  const DiscTrack* TrackAt(uint64_t lba) const;

  // The sector after the last one the track owns.
  uint64_t TrackEnd(const DiscTrack& track) const;

  // Reads count sectors from lba on into out: 2048 bytes of user data each (for MODE1
  // bytes 16-2063 of the raw sector, for MODE2 bytes 24-2071), or the 2352-byte raw
  // sector (as stored in a .bin; made from the user data, with EDC and ECC, for a plain
  // image). Sectors that lie together in one image file are read with one pread. The
  // run stops at the first sector that cannot be given: an audio sector asked for user
  // data (IllegalMode), one past the disc (OutOfRange), or one the mapfile marks
  // (Unreadable); the sectors before it are in out. When the image file fails a read
  // the run gives no sector at all (FileReadFailed): finding the bad one would take a
  // failed read per sector, and the caller trims a failed read itself.
  struct Run {
    uint32_t sectors = 0;
    SectorResult stop = SectorResult::Ok;
  };
  Run ReadUserData(uint64_t lba, uint32_t count, uint8_t* out) const;
  Run ReadRawSectors(uint64_t lba, uint32_t count, uint8_t* out) const;

 private:
  struct Span {  // one image file, in LBA order
    ImageFile file;
    ReadableAreas readable;
    uint32_t sectorSize = 0;
    uint64_t firstLba = 0;
    uint64_t sectorCount = 0;
  };

  static int OpenPlain(const std::string& path, DiscImage* image, std::string* detail);
  static int OpenCue(const std::string& path, DiscImage* image, std::string* detail);
  static int OpenSpan(const std::string& path, uint32_t sectorSize, Span* span, std::string* detail);

  const Span* SpanAt(uint64_t lba) const;
  Run ReadSectors(uint64_t lba, uint32_t count, bool raw, uint8_t* out) const;
  // Reads count sectors of one track lying in one file, as far as the mapfile allows;
  // no sector when the file fails a read (FileReadFailed).
  Run ReadFromSpan(const DiscTrack& track, const Span& span, uint64_t lba, uint32_t count, bool raw,
                   uint8_t* out) const;
  // count whole sectors of the file from sector index first, in one read; false when
  // the file fails it.
  static bool ReadFileSectors(const Span& span, uint64_t first, uint32_t count, uint8_t* out);

  std::vector<Span> spans_;
  std::vector<DiscTrack> tracks_;
  uint64_t sectorCount_ = 0;
};

// True when the path names a cue sheet (ends in ".cue", any case).
bool IsCueSheetPath(const std::string& path);

}  // namespace platform::emulated
