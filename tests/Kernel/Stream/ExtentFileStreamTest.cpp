#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/Stream/KExtentFileStream.h"
#include "Kernel/support/LoggingVolume.h"

namespace {

using testsupport::LoggingVolume;
using Request = LoggingVolume::Request;

FileNode MakeNode(const char* name, i64 size) {
  FileNode node{};
  node.name = const_cast<char*>(name);
  node.size = size;
  return node;
}

KExtentList Runs(std::initializer_list<SectorExtent> runs) {
  KExtentList list;
  for (const SectorExtent& run : runs) list.Add(run);
  return list;
}

// The file's bytes as the runs hold them, for comparing what a read returned.
std::vector<u8> FileBytes(const LoggingVolume& volume, const KExtentList& runs, u64 size) {
  std::vector<u8> bytes;
  for (const SectorExtent& run : runs) {
    const u64 runBytes = u64{run.count} * volume.BytesPerSector();
    const std::vector<u8> part = run.recorded ? volume.Expected(run.start, 0, runBytes) : std::vector<u8>(runBytes, 0);
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  bytes.resize(size < bytes.size() ? size : bytes.size());
  return bytes;
}

TEST(ExtentFileStream, AsksForExactlyTheSectorsThatHoldEachPiece) {
  // Runs of 2, 3 and 1 sectors, out of order on the medium; the file ends 500 bytes
  // before the end of the last run.
  const KExtentList runs = Runs({{100, 2}, {300, 3}, {50, 1}});
  const u64 size = 6 * 2048 - 500;
  const struct {
    i64 position;
    u64 length;
    std::vector<Request> requests;
    int result;
    u64 done;
  } cases[] = {
      {100, 2048, {{100, 2}}, 1, 2048},
      {100, 1948, {{100, 1}}, 1, 1948},  // ends on the sector boundary
      {100, 3996, {{100, 2}}, 1, 3996},
      {0, 4096, {{100, 2}}, 1, 4096},
      {0, 1, {{100, 1}}, 1, 1},
      {2047, 2, {{100, 2}}, 1, 2},
      {4000, 3000, {{101, 1}, {300, 2}}, 1, 3000},  // across the end of a run
      {0, size, {{100, 2}, {300, 3}, {50, 1}}, 1, size},
      {10000, 5000, {{302, 1}, {50, 1}}, 1, size - 10000},  // the end of the file
      {static_cast<i64>(size), 10, {}, 1, 0},
  };
  for (const auto& c : cases) {
    LoggingVolume volume(1000);
    FileNode node = MakeNode("f.bin", static_cast<i64>(size));
    KExtentFileStream stream(&node, &volume);
    ASSERT_EQ(stream.SetExtents(runs), 1);
    ASSERT_EQ(stream.Seek(0, c.position, nullptr), 1);
    std::vector<u8> out(c.length + 1, 0xEE);
    u64 done = 12345;
    EXPECT_EQ(stream.Read(out.data(), c.length, &done), c.result) << c.position << "+" << c.length;
    EXPECT_EQ(done, c.done) << c.position << "+" << c.length;
    EXPECT_EQ(volume.requests, c.requests) << c.position << "+" << c.length;

    const std::vector<u8> file = FileBytes(volume, runs, size);
    ASSERT_LE(c.position + done, file.size());
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(done),
                           file.begin() + c.position))
        << c.position << "+" << c.length;
    EXPECT_EQ(out[done], 0xEE);
    i64 now = -1;
    stream.Seek(1, 0, &now);
    EXPECT_EQ(now, c.position + static_cast<i64>(done));
  }
}

TEST(ExtentFileStream, RunsWithoutRecordedDataReadAsZerosAndAreNeverRead) {
  // A hole of 3 sectors whose address names recorded sectors, and one at the end whose
  // address lies far past the medium.
  const KExtentList runs = Runs({{100, 2}, {101, 3, false}, {300, 1}, {1u << 30, 2, false}});
  const u64 size = 8 * 2048 - 100;
  const struct {
    i64 position;
    u64 length;
    std::vector<Request> requests;
  } cases[] = {
      {0, size, {{100, 2}, {300, 1}}},
      {4096, 3 * 2048, {}},                // the hole alone
      {4000, 2000, {{101, 1}}},            // into the hole
      {5 * 2048 - 10, 2058, {{300, 1}}},   // out of the hole, across the whole next run
      {6 * 2048 + 7, size - 6 * 2048 - 7, {}},  // the hole at the end
  };
  for (const auto& c : cases) {
    LoggingVolume volume(1000);
    FileNode node = MakeNode("sparse.bin", static_cast<i64>(size));
    KExtentFileStream stream(&node, &volume);
    ASSERT_EQ(stream.SetExtents(runs), 1);
    ASSERT_EQ(stream.Seek(0, c.position, nullptr), 1);
    std::vector<u8> out(c.length, 0xEE);
    u64 done = 0;
    EXPECT_EQ(stream.Read(out.data(), c.length, &done), 1) << c.position;
    EXPECT_EQ(done, c.length) << c.position;
    EXPECT_EQ(volume.requests, c.requests) << c.position;
    const std::vector<u8> file = FileBytes(volume, runs, size);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), file.begin() + c.position)) << c.position;
  }
}

TEST(ExtentFileStream, EveryPositionFindsItsRunWhateverOrderItIsReadIn) {
  // Many runs of 0 to 3 sectors, some not recorded, read from random positions in
  // random lengths, forward, backward and on from the last read: every read gives the
  // file's bytes.
  std::mt19937 random(44);
  KExtentList runs;
  u64 sectors = 0;
  for (int i = 0; i < 400; ++i) {
    const u32 count = static_cast<u32>(random() % 4);
    runs.Add(SectorExtent{900 - static_cast<u64>(i) * 2, count, random() % 5 != 0});
    sectors += count;
  }
  const u64 size = sectors * 2048 - 77;
  LoggingVolume volume(1000);
  const std::vector<u8> file = FileBytes(volume, runs, size);
  FileNode node = MakeNode("many.bin", static_cast<i64>(size));
  KExtentFileStream stream(&node, &volume);
  ASSERT_EQ(stream.SetExtents(runs), 1);
  std::vector<u8> out;
  for (int i = 0; i < 2000; ++i) {
    const u64 length = random() % 3 == 0 ? random() % 9000 : random() % 300;
    if (random() % 4 != 0) {
      ASSERT_EQ(stream.Seek(0, static_cast<i64>(random() % (size + 1)), nullptr), 1);
    }
    i64 position = 0;
    stream.Seek(1, 0, &position);
    out.assign(length, 0xEE);
    u64 done = 0;
    ASSERT_EQ(stream.Read(out.data(), length, &done), 1) << position << "+" << length;
    ASSERT_EQ(done, std::min<u64>(length, size - static_cast<u64>(position)));
    ASSERT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(done), file.begin() + position))
        << position << "+" << length;
  }
}

TEST(ExtentFileStream, ReadsTheLastBytesOfTheMediumIntact) {
  // The file ends in the medium's last sector. A read that asked for one sector more
  // than it needs reaches past the end, and the volume answers that with zeros.
  LoggingVolume volume(10);
  const struct {
    KExtentList runs;
    i64 size;
    i64 position;
    u64 length;
  } cases[] = {
      {Runs({{9, 1}}), 2048, 100, 1948},
      {Runs({{8, 2}}), 4096, 100, 3996},
      {Runs({{7, 3}}), 6144, 2148, 3996},
      {Runs({{0, 1}, {9, 1}}), 4096, 2048 + 1000, 1048},
  };
  for (const auto& c : cases) {
    FileNode node = MakeNode("tail.bin", c.size);
    KExtentFileStream stream(&node, &volume);
    stream.SetExtents(c.runs);
    ASSERT_EQ(stream.Seek(0, c.position, nullptr), 1);
    std::vector<u8> out(c.length);
    u64 done = 0;
    volume.requests.clear();
    ASSERT_EQ(stream.Read(out.data(), c.length, &done), 1);
    ASSERT_EQ(done, c.length);
    for (const Request& request : volume.requests) {
      EXPECT_LE(request.first + request.count, volume.SectorCount());
    }
    const std::vector<u8> file = FileBytes(volume, c.runs, static_cast<u64>(c.size));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), file.begin() + c.position)) << c.position;
  }
}

TEST(ExtentFileStream, OutsideEveryRunIsAnErrorAndRunningOutOfRunsIsOutOfRange) {
  LoggingVolume volume(100);
  u8 out[8192];
  u64 done = 777;

  // Size 4096 over one run of 2 sectors, positioned at its end: no run covers it.
  FileNode exact = MakeNode("exact", 4096);
  KExtentFileStream atEnd(&exact, &volume);
  atEnd.SetExtents(Runs({{10, 2}}));
  ASSERT_EQ(atEnd.Seek(2, 0, nullptr), 1);
  EXPECT_EQ(atEnd.Read(out, 10, &done), 2);
  EXPECT_EQ(done, 777u);

  // Size 3000 over one run of 2 sectors: position 3000 still lies inside the run.
  FileNode shortFile = MakeNode("short", 3000);
  KExtentFileStream inside(&shortFile, &volume);
  inside.SetExtents(Runs({{10, 2}}));
  EXPECT_EQ(inside.Read(out, 3000, &done), 1);
  EXPECT_EQ(done, 3000u);
  EXPECT_EQ(inside.Read(out, 10, &done), 1);
  EXPECT_EQ(done, 0u);

  // Runs holding fewer bytes than the size.
  FileNode big = MakeNode("big", 8000);
  KExtentFileStream lacking(&big, &volume);
  lacking.SetExtents(Runs({{10, 1}, {20, 2}}));
  ASSERT_EQ(lacking.Seek(0, 1000, nullptr), 1);
  EXPECT_EQ(lacking.Read(out, 7000, &done), 4);
  EXPECT_EQ(done, 3 * 2048u - 1000);

  // No runs at all.
  KExtentFileStream empty(&big, &volume);
  EXPECT_EQ(empty.Read(out, 1, &done), 2);
}

TEST(ExtentFileStream, AFailedSectorReadStopsWithErrorAfterKeepingEarlierPieces) {
  LoggingVolume volume(100);
  FileNode node = MakeNode("f", 3 * 2048);
  KExtentFileStream stream(&node, &volume);
  stream.SetExtents(Runs({{10, 1}, {20, 2}}));

  // Fail from the second request on.
  struct FailSecond : LoggingVolume {
    using LoggingVolume::LoggingVolume;
    int ReadSectors(u64 first, void* buffer, u32 count) noexcept override {
      if (!requests.empty()) {
        requests.push_back({first, count});
        return 1627;
      }
      return LoggingVolume::ReadSectors(first, buffer, count);
    }
  } failing(100);
  KExtentFileStream partly(&node, &failing);
  partly.SetExtents(Runs({{10, 1}, {20, 2}}));
  std::vector<u8> out(3 * 2048);
  u64 done = 555;
  EXPECT_EQ(partly.Read(out.data(), out.size(), &done), 2);
  EXPECT_EQ(done, 555u);
  i64 now = -1;
  partly.Seek(1, 0, &now);
  EXPECT_EQ(now, 2048);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2048, volume.Expected(10, 0, 2048).begin()));

  u8 byte;
  EXPECT_EQ(stream.Read(nullptr, 1, &done), 2);
  KExtentFileStream noVolume(&node, nullptr);
  noVolume.SetExtents(Runs({{10, 1}}));
  EXPECT_EQ(noVolume.Read(&byte, 1, &done), 2);
}

TEST(ExtentFileStream, SectorSizeComesFromTheGeometryOr512) {
  LoggingVolume volume(100);
  EXPECT_EQ(KExtentFileStream(nullptr, &volume).GetBytesPerSector(), 2048u);
  volume.geometryResult = 4319;
  EXPECT_EQ(KExtentFileStream(nullptr, &volume).GetBytesPerSector(), 512u);
  volume.geometryResult = 0;
  LoggingVolume small(100, 512);
  EXPECT_EQ(KExtentFileStream(nullptr, &small).GetBytesPerSector(), 512u);

  // With 512 bytes per sector, the same byte ranges need other sectors.
  FileNode node = MakeNode("f", 4096);
  KExtentFileStream stream(&node, &small);
  stream.SetExtents(Runs({{40, 8}}));
  ASSERT_EQ(stream.Seek(0, 700, nullptr), 1);
  u8 out[1000];
  u64 done = 0;
  ASSERT_EQ(stream.Read(out, 1000, &done), 1);
  EXPECT_EQ(small.requests, (std::vector<Request>{{41, 3}}));
  EXPECT_TRUE(std::equal(out, out + 1000, small.Expected(40, 700, 1000).begin()));
}

// The optical volume states 512-byte sectors for a drive that does not say 2048, yet
// reads 2048-byte ones: a read still fills the caller's bytes without running past
// its block (which the sanitized build checks).
TEST(ExtentFileStream, AGeometryOfSmallerSectorsThanTheReadsStaysInItsBlock) {
  LoggingVolume volume(100);
  volume.geometryBytesPerSector = 512;
  FileNode node = MakeNode("f", 4096);
  KExtentFileStream stream(&node, &volume);
  ASSERT_EQ(stream.GetBytesPerSector(), 512u);
  stream.SetExtents(Runs({{40, 8}}));
  std::vector<u8> out(4096);
  u64 done = 0;
  ASSERT_EQ(stream.Read(out.data(), out.size(), &done), 1);
  EXPECT_EQ(done, 4096u);
  EXPECT_EQ(volume.requests, (std::vector<Request>{{40, 8}}));
}

TEST(ExtentFileStream, PositionsAndRunsBeyond4GiBKeepAll64Bits) {
  // One run of 3,000,000 sectors (about 6 GB) and a second run after it.
  LoggingVolume volume(u64{1} << 40);
  const i64 size = i64{3000000} * 2048 + 4096;
  FileNode node = MakeNode("huge.iso", size);
  KExtentFileStream stream(&node, &volume);
  stream.SetExtents(Runs({{1000, 3000000}, {u64{1} << 33, 2}}));
  u64 reported = 0;
  stream.GetSize(&reported);
  EXPECT_EQ(reported, static_cast<u64>(size));

  const i64 position = (i64{5} << 30) + 10;  // 5 GiB + 10
  ASSERT_EQ(stream.Seek(0, position, nullptr), 1);
  u8 out[100];
  u64 done = 0;
  ASSERT_EQ(stream.Read(out, 100, &done), 1);
  const u64 sector = 1000 + static_cast<u64>(position) / 2048;
  EXPECT_EQ(volume.requests, (std::vector<Request>{{sector, 1}}));
  EXPECT_TRUE(std::equal(out, out + 100, volume.Expected(sector, 10, 100).begin()));

  // Across into the second run.
  volume.requests.clear();
  ASSERT_EQ(stream.Seek(2, -4096 - 50, nullptr), 1);
  ASSERT_EQ(stream.Read(out, 100, &done), 1);
  EXPECT_EQ(volume.requests,
            (std::vector<Request>{{1000 + 3000000 - 1, 1}, {u64{1} << 33, 1}}));
}

TEST(ExtentFileStream, LongReadsGoInBoundedPiecesOfWholeSectors) {
  LoggingVolume volume(100000);
  const u64 length = 40u << 20;  // 40 MiB
  FileNode node = MakeNode("long", static_cast<i64>(length));
  KExtentFileStream stream(&node, &volume);
  stream.SetExtents(Runs({{7, static_cast<u32>(length / 2048)}}));
  ASSERT_EQ(stream.Seek(0, 1, nullptr), 1);
  std::vector<u8> out(length);
  u64 done = 0;
  ASSERT_EQ(stream.Read(out.data(), length, &done), 1);
  EXPECT_EQ(done, length - 1);
  // 8192 sectors make one 16 MiB piece; the first piece starts 1 byte in.
  EXPECT_EQ(volume.requests,
            (std::vector<Request>{{7, 8192}, {7 + 8192, 8192}, {7 + 16384, 4096}}));
  EXPECT_EQ(out[0], LoggingVolume::ByteAt(7, 1));
  EXPECT_EQ(out[length - 2], LoggingVolume::ByteAt(7 + 20479, 2047));
}

}  // namespace
