// The camera-raw JPEG extractors: real TIFF structures written by exiftool in both byte
// orders, hand-built CRW files (the JPEG in the root heap and in a sub-heap), and
// hostile files whose offsets, counts and heaps point outside the file or at
// themselves. Every prefix of the good files is walked as well.
#include <QtTest>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/UiTestSupport.h"
#include "ui/Preview/CameraRawJpeg.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

void PutLe16(Bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void PutLe32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A CIFF heap: the values, then the directory (count and 10-byte entries), then the
// directory's offset. Entries are {tag, size, offset inside this heap}.
struct CiffEntry {
  uint16_t tag;
  uint32_t size;
  uint32_t offset;
};
Bytes CiffHeap(const Bytes& values, const std::vector<CiffEntry>& entries, int countOverride = -1) {
  Bytes heap = values;
  const uint32_t directory = static_cast<uint32_t>(heap.size());
  PutLe16(heap, heap.size(), static_cast<uint16_t>(countOverride >= 0 ? countOverride : entries.size()));
  for (const CiffEntry& e : entries) {
    const size_t at = heap.size();
    PutLe16(heap, at, e.tag);
    PutLe32(heap, at + 2, e.size);
    PutLe32(heap, at + 6, e.offset);
  }
  PutLe32(heap, heap.size(), directory);
  return heap;
}

// "II", header length 26, "HEAPCCDR", version, then the root heap.
Bytes CrwFile(const Bytes& rootHeap, uint32_t headerLength = 26) {
  Bytes file = {'I', 'I'};
  PutLe32(file, 2, headerLength);
  const char* mark = "HEAPCCDR";
  file.insert(file.end(), mark, mark + 8);
  file.resize(26, 0);
  file[14] = 1;
  file[16] = 1;
  Append(file, rootHeap);
  return file;
}

// A little-endian TIFF with one IFD per entry list, chained in order, at the given
// offsets. Each entry is {tag, type, count, value}.
struct TiffEntry {
  uint16_t tag, type;
  uint32_t count, value;
};
void PutIfd(Bytes& b, size_t at, const std::vector<TiffEntry>& entries, uint32_t next, int countOverride = -1) {
  PutLe16(b, at, static_cast<uint16_t>(countOverride >= 0 ? countOverride : entries.size()));
  size_t p = at + 2;
  for (const TiffEntry& e : entries) {
    PutLe16(b, p, e.tag);
    PutLe16(b, p + 2, e.type);
    PutLe32(b, p + 4, e.count);
    PutLe32(b, p + 8, e.value);
    p += 12;
  }
  PutLe32(b, p, next);
}
Bytes TiffHeader(uint32_t firstIfd) {
  Bytes b = {'I', 'I', 42, 0};
  PutLe32(b, 4, firstIfd);
  return b;
}

JpegLocation Locate(const Bytes& bytes, bool crw, bool* found) {
  const MemoryByteSource source(bytes.data(), bytes.size());
  JpegLocation location;
  *found = crw ? LocateJpegInCrw(source, &location) : LocateJpegInTiffRaw(source, &location);
  return location;
}

// Walks every prefix of bytes: nothing crashes, and what is found lies in the prefix.
void WalkEveryPrefix(const Bytes& bytes, bool crw) {
  for (size_t n = 0; n <= bytes.size(); ++n) {
    const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    bool found = false;
    const JpegLocation at = Locate(prefix, crw, &found);
    if (found) QVERIFY(at.offset > 0 && at.length > 0 && at.offset + at.length <= n);
  }
}

}  // namespace

class CameraRawJpegTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const std::string command = "'" + testsupport::FixturePath("make_raw_preview_samples.sh").string() + "' '" +
                                m_Samples.path().string() + "' >/dev/null 2>&1";
    QCOMPARE(testsupport::RunCommand(command), 0);
    m_Jpeg = testsupport::ReadWholeFile(m_Samples / "photo.jpg");
    m_Thumb = testsupport::ReadWholeFile(m_Samples / "thumb.jpg");
    QVERIFY(m_Jpeg.size() > 100 && m_Thumb.size() > 100);
  }

  void tiffRawFromExiftoolGivesItsJpegInBothByteOrders_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("II") << "tiff_raw_le.raw";
    QTest::newRow("MM") << "tiff_raw_be.raw";
  }
  void tiffRawFromExiftoolGivesItsJpegInBothByteOrders() {
    QFETCH(QString, name);
    const fs::path raw = m_Samples / name.toStdString();
    const fs::path out = m_Scratch / (name.toStdString() + ".1");
    QCOMPARE(ExtractJpegFromTiffRaw(raw.string(), out.string()), 1);
    QCOMPARE(testsupport::ReadWholeFile(out), m_Thumb);
    fs::remove(out);
    // Not a CRW: nothing is made.
    QCOMPARE(ExtractJpegFromCrw(raw.string(), out.string()), 0);
    QVERIFY(!fs::exists(out));
    WalkEveryPrefix(testsupport::ReadWholeFile(raw), false);
  }

  void thumbnailStripInFirstIfdIsPassedOverForTheJpegOfTheSecond() {
    // IFD0: a 4x2 strip of grey (sizes set, not a JPEG); IFD1: the JPEG tags.
    Bytes file = TiffHeader(8);
    const uint32_t ifd1 = 8 + 2 + 4 * 12 + 4;
    const uint32_t strip = ifd1 + 2 + 2 * 12 + 4;
    const uint32_t jpeg = strip + 8;
    PutIfd(file, 8, {{256, 3, 1, 4}, {257, 3, 1, 2}, {273, 4, 1, strip}, {279, 4, 1, 8}}, ifd1);
    PutIfd(file, ifd1, {{513, 4, 1, jpeg}, {514, 4, 1, static_cast<uint32_t>(m_Jpeg.size())}}, 0);
    file.resize(strip, 0);
    Append(file, Bytes(8, 0x80));
    Append(file, m_Jpeg);
    bool found = false;
    const JpegLocation at = Locate(file, false, &found);
    QVERIFY(found);
    QCOMPARE(at.offset, uint64_t{jpeg});
    QCOMPARE(at.length, uint64_t{m_Jpeg.size()});
  }

  void crwGivesItsJpegFromRootHeapAndFromSubHeap() {
    // The JPEG in the root heap.
    const Bytes rootOnly = CrwFile(CiffHeap(m_Jpeg, {{0x2007, static_cast<uint32_t>(m_Jpeg.size()), 0}}));
    // The JPEG in a heap inside the root heap (tag 0x300A, then 0x2804 nesting).
    const Bytes inner = CiffHeap(m_Jpeg, {{0x2007, static_cast<uint32_t>(m_Jpeg.size()), 0}});
    const Bytes middle = CiffHeap(inner, {{0x2804, static_cast<uint32_t>(inner.size()), 0}});
    const Bytes nested = CrwFile(CiffHeap(middle, {{0x300A, static_cast<uint32_t>(middle.size()), 0}}));
    for (const Bytes* crw : {&rootOnly, &nested}) {
      const fs::path in = m_Scratch / "photo.crw";
      const fs::path out = m_Scratch / "photo.crw.1";
      testsupport::WriteWholeFile(in, *crw);
      QCOMPARE(ExtractJpegFromTiffRaw(in.string(), out.string()), 0);
      QVERIFY(!fs::exists(out));
      QCOMPARE(ExtractJpegFromCrw(in.string(), out.string()), 1);
      QCOMPARE(testsupport::ReadWholeFile(out), m_Jpeg);
      fs::remove(out);
      WalkEveryPrefix(*crw, true);
    }
  }

  void hostileFilesExtractNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("crw");
    const auto row = [](const char* name, const Bytes& b, bool crw) {
      QTest::newRow(name) << QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size())) << crw;
    };
    const uint32_t jpegSize = static_cast<uint32_t>(m_Jpeg.size());

    // TIFF: a JPEG whose length runs past the end; an offset past the end; an offset
    // that is negative as a signed number; the first IFD past the end; an IFD that
    // names itself as the next (read ten times, no more); 600 entries; and a JPEG in
    // the eleventh IFD of a chain of twelve.
    auto jpegIfd = [&](uint32_t offset, uint32_t length) {
      Bytes f = TiffHeader(8);
      PutIfd(f, 8, {{513, 4, 1, offset}, {514, 4, 1, length}}, 0);
      f.resize(64, 0);
      Append(f, m_Jpeg);
      return f;
    };
    row("tiff length past end", jpegIfd(64, jpegSize + 1), false);
    row("tiff offset past end", jpegIfd(0x7FFFFF00u, jpegSize), false);
    row("tiff negative offset", jpegIfd(0x80000040u, jpegSize), false);
    row("tiff negative length", jpegIfd(64, 0xFFFFFFF0u), false);
    row("tiff first ifd past end", TiffHeader(0xFFFFFFF0u), false);
    {
      Bytes f = TiffHeader(8);
      PutIfd(f, 8, {{256, 4, 1, 1}, {257, 4, 1, 1}, {273, 4, 1, 0x10000000u}, {279, 4, 1, 4}}, 8);
      row("tiff ifd loop", f, false);
    }
    {
      Bytes f = jpegIfd(64, jpegSize);
      PutLe16(f, 8, 600);
      row("tiff 600 entries", f, false);
    }
    {
      Bytes f = TiffHeader(8);
      uint32_t at = 8;
      const uint32_t data = 8 + 12 * 30;
      for (int i = 0; i < 12; ++i) {
        const uint32_t next = i == 11 ? 0 : at + 30;
        if (i == 10) {
          PutIfd(f, at, {{513, 4, 1, data}, {514, 4, 1, jpegSize}}, next);
        } else {
          PutIfd(f, at, {{999, 4, 1, 0}}, next);
        }
        at = next;
      }
      f.resize(data, 0);
      Append(f, m_Jpeg);
      row("tiff jpeg beyond tenth ifd", f, false);
    }
    {
      // A value offset of a large array pointing past the end.
      Bytes f = TiffHeader(8);
      PutIfd(f, 8, {{273, 4, 50, 0xFFFFFF00u}, {279, 4, 50, 0xFFFFFF00u}}, 0);
      row("tiff array offsets past end", f, false);
    }
    row("tiff garbage mark", Bytes{'X', 'X', 42, 0, 8, 0, 0, 0}, false);

    // CRW: JPEG past the end of the file; directory offset past the heap; count 257;
    // a heap that holds itself; a header length
    // past the end and one negative in its low half; a heap of one byte.
    row("crw jpeg past end", CrwFile(CiffHeap(m_Jpeg, {{0x2007, jpegSize + 100, 0}})), true);
    row("crw jpeg offset past end", CrwFile(CiffHeap(m_Jpeg, {{0x2007, jpegSize, 0xFFFFFF00u}})), true);
    {
      Bytes f = CrwFile(CiffHeap(m_Jpeg, {{0x2007, jpegSize, 0}}));
      PutLe32(f, f.size() - 4, 0xFFFFFFF0u);
      row("crw directory past heap", f, true);
    }
    row("crw count 257", CrwFile(CiffHeap(m_Jpeg, {{0x2007, jpegSize, 0}}, 257)), true);
    row("crw count negative", CrwFile(CiffHeap(m_Jpeg, {{0x2007, jpegSize, 0}}, 0x8001)), true);
    {
      // The root heap's only entry names the whole root heap as a sub-heap.
      Bytes heap = CiffHeap(Bytes(), {{0x300A, 0, 0}});
      PutLe32(heap, 2 + 2, static_cast<uint32_t>(heap.size()));
      row("crw heap holds itself", CrwFile(heap), true);
    }
    row("crw header past end", CrwFile(CiffHeap(m_Jpeg, {{0x2007, jpegSize, 0}}), 0x7FFFFFF0u), true);
    row("crw header negative", CrwFile(CiffHeap(m_Jpeg, {{0x2007, jpegSize, 0}}), 0xFFFF0010u), true);
    row("crw header inside mark", CrwFile(CiffHeap(m_Jpeg, {{0x2007, jpegSize, 0}}), 4), true);
  }
  void hostileFilesExtractNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, crw);
    const fs::path in = m_Scratch / "hostile.raw";
    const fs::path out = m_Scratch / "hostile.raw.1";
    fs::remove(out);
    testsupport::WriteWholeFile(in, Bytes(bytes.begin(), bytes.end()));
    QCOMPARE(crw ? ExtractJpegFromCrw(in.string(), out.string()) : ExtractJpegFromTiffRaw(in.string(), out.string()),
             0);
    QVERIFY(!fs::exists(out));
  }

  void heapsNestedWithoutEndStopAtTheDepthBound() {
    // Each heap holds a sub-heap that is its own range minus the last 12 bytes (its
    // own table), and the innermost a JPEG entry: the JPEG lies deeper than the bound.
    Bytes heap = CiffHeap(m_Jpeg, {{0x2007, static_cast<uint32_t>(m_Jpeg.size()), 0}});
    for (int depth = 0; depth < kMaxCiffDepth + 2; ++depth) {
      heap = CiffHeap(heap, {{0x300A, static_cast<uint32_t>(heap.size()), 0}});
    }
    bool found = true;
    Locate(CrwFile(heap), true, &found);
    QVERIFY(!found);
    // Within the bound it is found.
    Bytes shallow = CiffHeap(m_Jpeg, {{0x2007, static_cast<uint32_t>(m_Jpeg.size()), 0}});
    for (int depth = 0; depth < kMaxCiffDepth; ++depth) {
      shallow = CiffHeap(shallow, {{0x300A, static_cast<uint32_t>(shallow.size()), 0}});
    }
    Locate(CrwFile(shallow), true, &found);
    QVERIFY(found);
  }

  void existingDestinationIsNeitherReplacedNorRemoved() {
    const fs::path raw = m_Samples / "tiff_raw_le.raw";
    const fs::path out = m_Scratch / "taken.1";
    testsupport::WriteWholeFile(out, std::string("keep me"));
    QCOMPARE(ExtractJpegFromTiffRaw(raw.string(), out.string()), 0);
    QCOMPARE(testsupport::ReadWholeFile(out), (Bytes{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    // A missing source creates nothing.
    QCOMPARE(ExtractJpegFromCrw((m_Scratch / "missing").string(), (m_Scratch / "missing.1").string()), 0);
    QVERIFY(!fs::exists(m_Scratch / "missing.1"));
  }

 private:
  testsupport::ScratchDir m_Samples;
  testsupport::ScratchDir m_Scratch;
  Bytes m_Jpeg;
  Bytes m_Thumb;
};

QTEST_MAIN(CameraRawJpegTest)
#include "CameraRawJpegTest.moc"
