/*
 * Finds an embedded JPEG in a raw file and copies its bytes out unchanged. Extract opens the
 * source, wraps it in a byte source and runs one of two locators, and CopyToNewFile runs once that
 * locator has succeeded. The TIFF locator follows a chain of directories, collects one record from
 * each and then picks a record; the CRW locator recurses through nested heaps. Both work on the
 * RawByteSource interface, so they run the same on a file and on memory. Numbers from the file are
 * untrusted, hence the 64-bit arithmetic and the limits on counts.
 */
#include "ui/Preview/CameraRawJpeg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Bytes per value of TIFF field types 0 to 12; 13 and above count as 1.
constexpr char kTiffTypeSizes[] = "1112481124848";

// sizeof counts the terminating NUL, so 1 is taken off to leave the 13 digits. Type 3 gives '2' -
// '0' = 2 and type 5 gives 8.
uint32_t TiffTypeSize(uint16_t type) {
  return type < sizeof(kTiffTypeSizes) - 1 ? static_cast<uint32_t>(kTiffTypeSizes[type] - '0') : 1;
}

uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t LoadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A whole read of length bytes at offset, or false.
bool ReadExactly(const RawByteSource& source, uint64_t offset, void* buffer, size_t length) {
  return source.ReadAt(offset, buffer, length) == length;
}

// True when [offset, offset + length) is non-empty and lies inside a file of size bytes.
bool InsideFile(uint64_t offset, uint64_t length, uint64_t size) {
  // Comparing length with size - offset avoids a sum that could wrap. With size 100 and offset 90,
  // length 10 passes and 11 fails. Offset 0 is refused as well, since the file's own header stands
  // there.
  return offset > 0 && length > 0 && offset < size && length <= size - offset;
}

class FileByteSource : public RawByteSource {
 public:
  FileByteSource(int file, uint64_t size) : m_nFile(file), m_nSize(size) {}
  uint64_t Size() const override { return m_nSize; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t length) const override {
    size_t done = 0;
    // pread may deliver less than was asked, so the loop continues until length is reached, the
    // file ends or an error comes. A short total tells the caller about the last two.
    while (done < length && offset + done < m_nSize) {
      const ssize_t n = ::pread(m_nFile, static_cast<char*>(buffer) + done, length - done,
                                static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

 private:
  int m_nFile;
  uint64_t m_nSize;
};

// Closes the descriptor on every way out of Extract. Copying is deleted because two owners would
// close the same descriptor twice.
class FileCloser {
 public:
  explicit FileCloser(int file) : m_nFile(file) {}
  ~FileCloser() {
    if (m_nFile >= 0) ::close(m_nFile);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int m_nFile;
};

// Copies found's bytes from source into a new destination file; removes it again when
// the copy did not complete.
bool CopyToNewFile(const RawByteSource& source, const JpegLocation& found, const std::string& destination) {
  int out;
  do {
    // O_EXCL makes the open fail when the name exists, so the unlink further down can only concern
    // a file this call created. Mode 0600 keeps the copy to its owner.
    out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  } while (out < 0 && errno == EINTR);
  if (out < 0) return false;
  // The buffer holds at most 64 KiB: a JPEG of 100000 bytes is copied as 65536 and then 34464.
  std::vector<uint8_t> chunk(std::min<uint64_t>(found.length, 1u << 16));
  bool ok = true;
  for (uint64_t done = 0; ok && done < found.length;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), found.length - done));
    if (!ReadExactly(source, found.offset + done, chunk.data(), want)) {
      ok = false;
      break;
    }
    // write may take only part of the chunk, so the rest is offered again from where it stopped.
    // After a failure done still advances below, but ok ends the outer loop.
    for (size_t written = 0; written < want;) {
      const ssize_t n = ::write(out, chunk.data() + written, want - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      written += static_cast<size_t>(n);
    }
    done += want;
  }
  // Some file systems report a failed write only at close, so an error here counts as a failed
  // copy.
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(destination.c_str());
  return ok;
}

using Locator = bool (*)(const RawByteSource&, JpegLocation*);

int Extract(const std::string& sourcePath, const std::string& destination, Locator locate) {
  int in;
  do {
    in = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  } while (in < 0 && errno == EINTR);
  if (in < 0) return 0;
  FileCloser closer(in);
  struct stat info {};
  // Directories, pipes and devices are refused, as st_size gives a usable length for regular
  // files.
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const FileByteSource source(in, static_cast<uint64_t>(info.st_size));
  JpegLocation found;
  if (!locate(source, &found)) return 0;
  return CopyToNewFile(source, found, destination) ? 1 : 0;
}

}  // namespace

size_t MemoryByteSource::ReadAt(uint64_t offset, void* buffer, size_t length) const {
  if (offset >= m_nSize) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(length, m_nSize - offset));
  if (n > 0) std::memcpy(buffer, m_pData + offset, n);
  return n;
}

uint16_t CByteOrderReader::ReadU16() {
  uint8_t bytes[2] = {0, 0};
  // The returned count is ignored on purpose: bytes that were not delivered keep their preset 0.
  // The position moves on regardless, so later reads stay aligned.
  m_Source.ReadAt(m_nPosition, bytes, 2);
  m_nPosition += 2;
  return m_nByteOrder ? static_cast<uint16_t>(bytes[0] << 8 | bytes[1]) : LoadLe16(bytes);
}

uint32_t CByteOrderReader::ReadU32() {
  uint8_t bytes[4] = {0, 0, 0, 0};
  m_Source.ReadAt(m_nPosition, bytes, 4);
  m_nPosition += 4;
  if (!m_nByteOrder) return LoadLe32(bytes);
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

TiffEntryHeader ReadTiffEntryHeader(CByteOrderReader& reader) {
  TiffEntryHeader header;
  header.tag = reader.ReadU16();
  header.type = reader.ReadU16();
  header.count = reader.ReadU32();
  // The product is taken in 64 bits because a large count times 8 would wrap in 32. Type 3 with
  // count 2 makes 4 bytes and is read in place; with count 3 it makes 6, so the field is followed
  // as an offset.
  const uint64_t size = uint64_t{TiffTypeSize(header.type)} * header.count;
  if (size > 4) reader.Seek(reader.ReadU32());
  return header;
}

int ParseTiffIfd(TiffIfdInfo* records, int index, CByteOrderReader& reader) {
  // The count is taken as signed, so 0xFFFF becomes -1 and is refused below.
  const int count = static_cast<int16_t>(reader.ReadU16());
  const uint64_t entries = reader.Tell();
  if (count < 0 || count > kMaxTiffIfdEntries) return 0;
  TiffIfdInfo& record = records[index];
  for (int e = 0; e < count; ++e) {
    // Reading a value may have sent the reader elsewhere in the file, so each 12-byte entry is
    // reached from the table's start: entry 2 lies at entries + 24.
    reader.Seek(entries + 12u * static_cast<unsigned>(e));
    const TiffEntryHeader header = ReadTiffEntryHeader(reader);
    // Sizes are read as the entry's type says; 16-bit values are signed.
    auto sizeValue = [&]() -> int32_t {
      return header.type == 3 ? static_cast<int16_t>(reader.ReadU16())
                              : static_cast<int32_t>(reader.ReadU32());
    };
    switch (header.tag) {
      case 2:
      case 256:
        record.width = sizeValue();
        break;
      case 3:
      case 257:
        record.height = sizeValue();
        break;
      case 273:
      case 513:
        // For an entry with several values the reader stands on the first, and only that one is
        // kept. Values above INT32_MAX turn negative here and are refused by the locator's checks
        // for <= 0. If both tags occur in a directory, the later entry wins.
        record.dataOffset = static_cast<int32_t>(reader.ReadU32());
        break;
      case 279:
      case 514:
        record.dataLength = static_cast<int32_t>(reader.ReadU32());
        break;
      default:
        break;
    }
  }
  return 1;
}

bool LocateJpegInTiffRaw(const RawByteSource& source, JpegLocation* found) {
  const uint64_t size = source.Size();
  uint8_t mark[2];
  if (!ReadExactly(source, 0, mark, 2)) return false;
  CByteOrderReader reader(source);
  if (mark[0] == 'I' && mark[1] == 'I') {
    reader.SetByteOrder(0);
  } else if (mark[0] == 'M' && mark[1] == 'M') {
    reader.SetByteOrder(1);
  } else {
    return false;
  }

  TiffIfdInfo records[kMaxTiffIfds];
  int kept = 0;
  reader.Seek(4);
  uint32_t ifd = reader.ReadU32();
  // Offsets read as negative 32-bit numbers are refused, as past the end is.
  while (kept < kMaxTiffIfds && ifd != 0 && ifd <= INT32_MAX && ifd < size) {
    reader.Seek(ifd);
    // A refused directory ends the chain, but the records kept so far are still searched. A chain
    // that loops back on itself ends at kMaxTiffIfds.
    if (!ParseTiffIfd(records, kept, reader)) break;
    ++kept;
    // The parse left the reader on some value, so the count is read again to find the link behind
    // the entries. For a directory at 8 with 10 entries the link is at 8 + 2 + 120 = 130. The
    // parse has already limited count to 0 to 512.
    reader.Seek(ifd);
    const int count = static_cast<int16_t>(reader.ReadU16());
    reader.Seek(uint64_t{ifd} + 2 + 12u * static_cast<unsigned>(count));
    ifd = reader.ReadU32();
  }

  auto startsJpeg = [&](const TiffIfdInfo& record) {
    if (record.dataOffset <= 0) return false;
    uint8_t head[3];
    return ReadExactly(source, static_cast<uint64_t>(record.dataOffset), head, 3) && head[0] == 0xFF &&
           head[1] == 0xD8 && head[2] == 0xFF;
  };
  const TiffIfdInfo* chosen = nullptr;
  // The first pass wants a directory that also states a width and height; the second accepts any
  // whose data starts like a JPEG. Within each pass the earliest directory wins.
  for (int i = 0; i < kept && !chosen; ++i) {
    if (records[i].width > 0 && records[i].height > 0 && startsJpeg(records[i])) chosen = &records[i];
  }
  for (int i = 0; i < kept && !chosen; ++i) {
    if (startsJpeg(records[i])) chosen = &records[i];
  }
  if (!chosen || chosen->dataLength <= 0) return false;
  const auto offset = static_cast<uint64_t>(chosen->dataOffset);
  const auto length = static_cast<uint64_t>(chosen->dataLength);
  if (!InsideFile(offset, length, size)) return false;
  found->offset = offset;
  found->length = length;
  return true;
}

int FindCiffJpeg(JpegLocation* found, const RawByteSource& source, uint64_t heapStart,
                 uint64_t heapLength, int depth, int* entryBudget) {
  const uint64_t size = source.Size();
  if (depth > kMaxCiffDepth || *entryBudget <= 0) return 0;
  // The heap must lie in the file and hold at least its directory's offset and count.
  if (heapLength < 6 || heapStart > size || heapLength > size - heapStart) return 0;
  uint8_t bytes[10];
  // The heap's last 4 bytes give the directory's offset from the heap's start. With heapLength 100
  // they lie at 96; a directory at 60 has its entries at 62, 72 and 82, and a fourth at 92 would
  // pass 96 and is not read.
  if (!ReadExactly(source, heapStart + heapLength - 4, bytes, 4)) return 0;
  const uint64_t directory = LoadLe32(bytes);
  const uint64_t tableEnd = heapLength - 4;
  if (directory + 2 > tableEnd) return 0;
  if (!ReadExactly(source, heapStart + directory, bytes, 2)) return 0;
  const int count = static_cast<int16_t>(LoadLe16(bytes));
  if (count <= 0 || count > kMaxCiffEntries) return 0;

  for (int i = 0; i < count; ++i) {
    const uint64_t entry = directory + 2 + 10u * static_cast<unsigned>(i);
    // Entries that would run past the heap's own table are not read.
    if (entry + 10 > tableEnd) break;
    // The budget is shared through the pointer by all nested calls, so heaps that refer to the
    // same bytes repeatedly cannot multiply the work.
    if (--*entryBudget < 0) break;
    if (!ReadExactly(source, heapStart + entry, bytes, 10)) break;
    const uint16_t tag = LoadLe16(bytes);
    const uint64_t valueSize = LoadLe32(bytes + 2);
    const uint64_t valueOffset = LoadLe32(bytes + 6);
    // Values must lie inside the heap that names them.
    if (valueOffset > heapLength || valueSize > heapLength - valueOffset) continue;
    const unsigned kind = tag >> 8;
    if (kind == 0x28 || kind == 0x30) {
      // A heap inside this one must be smaller than it, so the walk always narrows.
      if (valueSize < heapLength) {
        // The result is ignored so that a refused inner heap does not stop the search of the
        // remaining entries.
        FindCiffJpeg(found, source, heapStart + valueOffset, valueSize, depth + 1, entryBudget);
      }
    } else if (tag == 0x2007) {
      found->length = valueSize;
      // Value offsets count from the start of their own heap; adding heapStart, which grows with
      // each nesting, gives a position in the file.
      found->offset = heapStart + valueOffset;
    }
  }
  return 1;
}

bool LocateJpegInCrw(const RawByteSource& source, JpegLocation* found) {
  const uint64_t size = source.Size();
  uint8_t header[14];
  if (!ReadExactly(source, 0, header, sizeof header)) return false;
  if (header[0] != 'I' || header[1] != 'I' || std::memcmp(header + 6, "HEAPCCDR", 8) != 0) return false;
  // The root heap starts after the header (its length field) and runs to the end.
  const uint64_t heapStart = LoadLe32(header + 2);
  if (heapStart < sizeof header || heapStart >= size) return false;
  JpegLocation location;
  int budget = kMaxCiffWalkEntries;
  // Success says only that the root directory was read. If no JPEG entry turned up, location is
  // still 0, 0 and InsideFile refuses it.
  if (!FindCiffJpeg(&location, source, heapStart, size - heapStart, 0, &budget)) return false;
  if (!InsideFile(location.offset, location.length, size)) return false;
  *found = location;
  return true;
}

int ExtractJpegFromTiffRaw(const std::string& source, const std::string& destination) {
  return Extract(source, destination, &LocateJpegInTiffRaw);
}

int ExtractJpegFromCrw(const std::string& source, const std::string& destination) {
  return Extract(source, destination, &LocateJpegInCrw);
}
