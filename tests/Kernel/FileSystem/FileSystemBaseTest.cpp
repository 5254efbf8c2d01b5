/*
 * Checks how a file system reader's base class saves a contiguous file or a stream to disk, and
 * how it opens a contiguous file for reading. LoggingVolume records each read as first sector and
 * count, and its Expected gives the bytes a correct read returns, so a test can compare both the
 * requests and the saved file. SpyProgress records the progress calls and can cancel at a chosen
 * check. The results expected are 0 for success, 80 for a target that exists, 87 for bad
 * arguments, 112 for a full disk and 1223 for a cancel.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/KFileSystemBase.h"
#include "Kernel/Stream/KExtentFileStream.h"
#include "Kernel/Stream/KMemoryFileStream.h"
#include "Kernel/support/FakeFileSystem.h"
#include "Kernel/support/LoggingVolume.h"
#include "Kernel/support/SpyProgress.h"
#include "support/TestSupport.h"

namespace {

using testsupport::FakeFileSystem;
using testsupport::LoggingVolume;
using testsupport::SpyProgress;
using Request = LoggingVolume::Request;
using testsupport::ReadWholeFile;
using testsupport::ScratchDir;

// Describes a file as one run of sectors: timeOrStart holds the first sector and the status marks
// the run as contiguous. The node only borrows the name, so the string must outlive it.
FileNode ContiguousNode(const char* name, u64 start, i64 size) {
  FileNode node{};
  node.name = const_cast<char*>(name);
  node.size = size;
  node.timeOrStart = start;
  node.flags = kNodeFlagsFolder;
  node.status = kNodeStatusContiguous;
  return node;
}

int OpenDescriptors() {
  int count = 0;
  // The iterator holds a descriptor of its own while it counts, so a single result means little;
  // tests compare two counts taken the same way.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

const std::vector<std::string> kOneWholeJob = {"phase 3", "max ", "start", "finish"};

TEST(SaveContiguousFile, WritesTheRunInChunksByteForByte) {
  // A read takes at most 16 sectors of 2048 bytes or 126 of 512. 70000 bytes need 137 sectors of
  // 512, read as 126 and 11. The values are the bytes done after each chunk, cut to the file size,
  // and then the size once more at the end, which is why an empty file reports a single 0.
  const struct {
    int deviceType;
    u32 bytesPerSector;
    i64 size;
    std::vector<Request> requests;
    std::vector<u64> values;
  } cases[] = {
      {4, 2048, 5000, {{300, 3}}, {5000, 5000}},
      {4, 2048, 40000, {{300, 16}, {316, 4}}, {32768, 40000, 40000}},
      {4, 2048, 32768, {{300, 16}}, {32768, 32768}},
      {0, 512, 70000, {{300, 126}, {426, 11}}, {64512, 70000, 70000}},
      {4, 2048, 0, {}, {0}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    LoggingVolume volume(1000, c.bytesPerSector, c.deviceType);
    FakeFileSystem reader(0);
    SpyProgress spy;
    reader.SetProgress(&spy);
    FileNode node = ContiguousNode("found.bin", 300, c.size);
    const std::string path = (dir / "found.bin").string();

    ASSERT_EQ(reader.SaveContiguousFile(&volume, &node, path), 0) << c.size;
    EXPECT_EQ(volume.requests, c.requests) << c.size;
    // Comparing with exactly c.size bytes also shows that the rest of the last sector is not
    // written.
    EXPECT_EQ(ReadWholeFile(path), volume.Expected(300, 0, static_cast<u64>(c.size))) << c.size;
    EXPECT_EQ(spy.values, c.values) << c.size;
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"phase 3", "max " + std::to_string(c.size),
                                                   "start", "finish"}));
  }
}

TEST(SaveContiguousFile, NeverReplacesAFileThatExists) {
  ScratchDir dir;
  const auto path = dir / "taken.jpg";
  testsupport::WriteWholeFile(path, std::string("keep me"));
  LoggingVolume volume(100);
  FakeFileSystem reader(0);
  FileNode node = ContiguousNode("taken.jpg", 5, 5000);
  const int before = OpenDescriptors();
  EXPECT_EQ(reader.SaveContiguousFile(&volume, &node, path.string()), 80);
  EXPECT_EQ(ReadWholeFile(path), (std::vector<u8>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  // The existing file is found before any sector is read.
  EXPECT_TRUE(volume.requests.empty());
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(SaveContiguousFile, RefusesWhatItCannotWrite) {
  ScratchDir dir;
  LoggingVolume volume(100);
  FakeFileSystem reader(0);
  FileNode node = ContiguousNode("f", 5, 5000);
  FileNode scattered = node;
  scattered.status = kNodeStatusExisting;
  EXPECT_EQ(reader.SaveContiguousFile(nullptr, &node, (dir / "a").string()), 87);
  EXPECT_EQ(reader.SaveContiguousFile(&volume, &scattered, (dir / "b").string()), 87);
  EXPECT_EQ(reader.SaveContiguousFile(&volume, nullptr, (dir / "c").string()), 87);
  // A failed device type query is handed back unchanged as the result.
  volume.deviceTypeResult = 1627;
  EXPECT_EQ(reader.SaveContiguousFile(&volume, &node, (dir / "d").string()), 1627);
  // Not one of the refused calls may leave even an empty file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(KFileSystemBase::IsContiguous(&scattered), 0);
  EXPECT_NE(KFileSystemBase::IsContiguous(&node), 0);
}

TEST(SaveContiguousFile, WritesZerosForSectorsThatCannotBeRead) {
  ScratchDir dir;
  LoggingVolume volume(100);
  volume.failing = {20};  // inside the second chunk
  FakeFileSystem reader(0);
  FileNode node = ContiguousNode("f", 0, 3 * 16 * 2048);
  ASSERT_EQ(reader.SaveContiguousFile(&volume, &node, (dir / "f").string()), 0);
  const std::vector<u8> file = ReadWholeFile(dir / "f");
  std::vector<u8> expected = volume.Expected(0, 0, file.size());
  // The loss is a whole chunk: sector 20 lies in the read of sectors 16 to 31, so its 15 readable
  // neighbours become zeros too. The save still counts as a success.
  std::fill(expected.begin() + 16 * 2048, expected.begin() + 32 * 2048, 0);
  EXPECT_EQ(file, expected);
}

TEST(SaveContiguousFile, CancelStopsWithTheFileClosedAndWhatWasWrittenKept) {
  const struct {
    int cancelAtCall;
    u64 bytesKept;
  } cases[] = {{1, 0}, {3, 2 * 32768}};
  // The cancel check comes before each chunk. Cancelling at check 1 leaves an empty file and no
  // reads; cancelling at check 3 keeps two chunks, 65536 of the 80000 bytes.
  for (const auto& c : cases) {
    ScratchDir dir;
    LoggingVolume volume(100);
    FakeFileSystem reader(0);
    SpyProgress spy;
    spy.cancelAtCall = c.cancelAtCall;
    reader.SetProgress(&spy);
    FileNode node = ContiguousNode("f", 10, 80000);
    const int before = OpenDescriptors();
    EXPECT_EQ(reader.SaveContiguousFile(&volume, &node, (dir / "f").string()), 1223);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(ReadWholeFile(dir / "f"), volume.Expected(10, 0, c.bytesKept));
    // The progress display must be closed after a cancel too.
    EXPECT_EQ(spy.calls.back(), "finish");
    EXPECT_EQ(volume.requests.size(), static_cast<size_t>(c.cancelAtCall - 1));
  }
}

TEST(SaveContiguousFile, AFullDiskIsReportedNotAnsweredWithSuccess) {
  // /dev/full stands for a disk with no room left.
  const platform::FileHandle full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  LoggingVolume volume(100);
  FakeFileSystem reader(0);
  SpyProgress spy;
  reader.SetProgress(&spy);
  std::vector<u8> chunk(16 * 2048);
  // 40000 bytes would take two reads of 16 and 4 sectors, so the single request below shows that
  // the copy gave up after the first write.
  EXPECT_EQ(reader.CopySectorsToFile(&volume, 0, 40000, 2048, 16, chunk.data(), full), 112);
  EXPECT_EQ(volume.requests.size(), 1u);  // stopped at the first failed write
  EXPECT_EQ(spy.calls.back(), "finish");

  // The stream copy must report the same failure; its 4096-byte buffer is smaller than the 5000
  // bytes to write.
  KMemoryFileStream stream("s", nullptr);
  const std::vector<u8> bytes(5000, 7);
  stream.SetData(bytes.data(), 5000);
  EXPECT_EQ(reader.CopyStreamToFile(&stream, 5000, chunk.data(), 4096, full), 112);
  ::close(full);
}

TEST(SaveContiguousFile, AWriteThatFailsHalfwayReportsTheFailureAndClosesTheFile) {
  // A file-size limit makes every write past 10000 bytes fail, as a disk that fills
  // up while the file is written.
  ScratchDir dir;
  LoggingVolume volume(100);
  FakeFileSystem reader(0);
  FileNode node = ContiguousNode("f", 10, 40000);
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; once it is ignored, the write past the limit fails with
  // an error instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Only the soft limit is lowered, so the old value can be set again afterwards.
  limited.rlim_cur = 10000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int before = OpenDescriptors();
  const int result = reader.SaveContiguousFile(&volume, &node, (dir / "f").string());
  // Counts and results are taken first and checked only after the limit and the signal handler are
  // restored, so test output is not subject to the limit.
  const int after = OpenDescriptors();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  // The exact error is left open; it only has to be a failure and must not look like a cancel.
  EXPECT_NE(result, 0);
  EXPECT_NE(result, 1223);
  EXPECT_EQ(after, before);
  // The part of the first 32768-byte chunk that fitted under the limit stays in the file.
  EXPECT_EQ(std::filesystem::file_size(dir / "f"), 10000u);
}

TEST(OpenContiguousFile, StreamsTheFoundFileAsItWasWrittenOut) {
  ScratchDir dir;
  LoggingVolume volume(1000);
  FakeFileSystem reader(0);
  reader.SetVolume(&volume);
  // A node as a reader's table holds it; saving and opening go through its owner.
  KFileNodeTable table(8);
  table.SetOwner(&reader);
  FileNode* node = table.AllocNode(11);
  ASSERT_NE(node, nullptr);
  // 12 bytes are the 11 characters of the name and its NUL.
  std::memcpy(node->name, "holiday.jpg", 12);
  node->size = 40000;
  node->timeOrStart = 123;
  node->flags = kNodeFlagsFolder;
  node->status = kNodeStatusContiguous;
  std::string path = (dir / "holiday.jpg").string();
  ASSERT_EQ(node->owner->RecoverFile(node, &path), 0);
  const std::vector<u8> written = ReadWholeFile(path);
  ASSERT_EQ(written.size(), 40000u);
  EXPECT_EQ(written, volume.Expected(123, 0, 40000));

  std::unique_ptr<IFileStream> stream(node->owner->OpenFile(node));
  ASSERT_NE(stream, nullptr);
  EXPECT_STREQ(stream->GetNameA(), "holiday.jpg");
  u64 size = 0;
  stream->GetSize(&size);
  EXPECT_EQ(size, 40000u);
  // Asks for 16 bytes more than the file has: the read still answers 1 and reports only the 40000
  // it gave.
  std::vector<u8> read(40000 + 16);
  u64 done = 0;
  EXPECT_EQ(stream->Read(read.data(), read.size(), &done), 1);
  ASSERT_EQ(done, 40000u);
  read.resize(done);
  EXPECT_EQ(read, written);

  auto* runs = dynamic_cast<KExtentFileStream*>(stream.get());
  ASSERT_NE(runs, nullptr);
  ASSERT_EQ(runs->GetExtents().GetCount(), 1);
  EXPECT_EQ(runs->GetExtents().GetAt(0).start, 123u);
  // 40000 bytes fill 19 sectors and part of another, so the run counts 20.
  EXPECT_EQ(runs->GetExtents().GetAt(0).count, 20u);
}

TEST(OpenContiguousFile, ReadsTheBytesTheSaverWritesWhateverSectorSizeTheGeometryStates) {
  // An optical volume reads 2048-byte sectors even when its geometry states 512 (a
  // drive that does not say 2048): the start counts those, for the stream as for the
  // saver. Any other volume counts 512-byte sectors.
  const struct {
    const char* what;
    u32 readBytes;
    u32 statedBytes;
    int deviceType;
  } cases[] = {
      {"optical", 2048, 0, 4},
      {"optical stating 512-byte sectors", 2048, 512, 4},
      {"a disk of 512-byte sectors", 512, 0, 3},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    LoggingVolume volume(1000, c.readBytes, c.deviceType);
    // Sets the geometry's answer apart from the size the volume really reads, so code that trusts
    // the geometry for an optical volume would start at the wrong byte.
    volume.geometryBytesPerSector = c.statedBytes;
    FakeFileSystem reader(0);
    reader.SetVolume(&volume);
    FileNode node = ContiguousNode("found.bin", 41, 5000);
    const std::vector<u8> expected = volume.Expected(41, 0, 5000);
    std::string path = (dir / "found.bin").string();
    ASSERT_EQ(reader.RecoverFile(&node, &path), 0) << c.what;
    EXPECT_EQ(ReadWholeFile(path), expected) << c.what;

    std::unique_ptr<IFileStream> stream(reader.OpenFile(&node));
    ASSERT_NE(stream, nullptr) << c.what;
    // Byte 2100 lies 52 bytes into a sector for both sizes, so the read starts unaligned; 2900
    // more bytes end exactly at 5000.
    ASSERT_EQ(stream->Seek(0, 2100, nullptr), 1);
    std::vector<u8> read(2900);
    u64 done = 0;
    EXPECT_EQ(stream->Read(read.data(), read.size(), &done), 1) << c.what;
    EXPECT_EQ(done, 2900u) << c.what;
    EXPECT_TRUE(std::equal(read.begin(), read.end(), expected.begin() + 2100)) << c.what;
  }
}

TEST(OpenContiguousFile, GivesNothingWithoutContiguousDataVolumeOrGeometry) {
  LoggingVolume volume(100);
  FakeFileSystem reader(0);
  FileNode node = ContiguousNode("f", 1, 100);
  FileNode scattered = node;
  scattered.status = kNodeStatusExisting;
  EXPECT_EQ(reader.OpenContiguousFile(&scattered, &volume), nullptr);
  EXPECT_EQ(reader.OpenContiguousFile(&node, nullptr), nullptr);
  EXPECT_EQ(reader.OpenContiguousFile(nullptr, &volume), nullptr);
  // Without a geometry no stream is made, even though the node and the volume would do.
  volume.geometryResult = 4319;
  EXPECT_EQ(reader.OpenContiguousFile(&node, &volume), nullptr);
}

TEST(OpenContiguousFile, AFileLongerThanOneRunCanCountGetsConsecutiveRuns) {
  LoggingVolume volume(u64{1} << 40);
  FakeFileSystem reader(0);
  const u64 sectors = (u64{1} << 32) + 5;
  // One byte short of full sectors, so the last sector holds 2047 bytes and must still be counted.
  FileNode node = ContiguousNode("disc.img", 1000, static_cast<i64>(sectors * 2048 - 1));
  std::unique_ptr<IFileStream> stream(reader.OpenContiguousFile(&node, &volume));
  auto* runs = dynamic_cast<KExtentFileStream*>(stream.get());
  ASSERT_NE(runs, nullptr);
  ASSERT_EQ(runs->GetExtents().GetCount(), 2);
  EXPECT_EQ(runs->GetExtents().GetAt(0).start, 1000u);
  // A run's count has 32 bits. Of the 2^32 + 5 sectors the first run takes 2^32 - 1, which leaves
  // 6 for the second.
  EXPECT_EQ(runs->GetExtents().GetAt(0).count, UINT32_MAX);
  EXPECT_EQ(runs->GetExtents().GetAt(1).start, u64{1000} + UINT32_MAX);
  EXPECT_EQ(runs->GetExtents().GetAt(1).count, 6u);

  // The last bytes come from the last sector of the stretch.
  ASSERT_EQ(stream->Seek(2, -10, nullptr), 1);
  u8 tail[10];
  u64 done = 0;
  ASSERT_EQ(stream->Read(tail, 10, &done), 1);
  EXPECT_EQ(volume.requests, (std::vector<Request>{{1000 + sectors - 1, 1}}));
  EXPECT_EQ(std::vector<u8>(tail, tail + 10), volume.Expected(1000 + sectors - 1, 2037, 10));
}

TEST(SaveStreamToFile, WritesTheStreamAndZerosWhatItCannotGive) {
  ScratchDir dir;
  LoggingVolume volume(100);
  volume.failing = {12};
  FakeFileSystem reader(0);
  SpyProgress spy;
  reader.SetProgress(&spy);

  // Runs of 5 sectors, one unreadable, and fewer bytes in the runs than the size.
  FileNode node = ContiguousNode("s.bin", 0, 6 * 2048);
  KExtentFileStream stream(&node, &volume);
  KExtentList runs;
  // The runs cover sectors 10 to 14, one sector fewer than the size saved below, and sector 12 is
  // the unreadable one.
  runs.Add(10, 5);
  stream.SetExtents(runs);
  ASSERT_EQ(reader.SaveStreamToFile(&stream, 6 * 2048, 2048, (dir / "s.bin").string()), 0);

  std::vector<u8> expected = volume.Expected(10, 0, 6 * 2048);
  // The 2048-byte buffer limits the loss to the third block, which is sector 12. The sixth block
  // has no sector behind it and is filled with zeros up to the size asked for.
  std::fill(expected.begin() + 2 * 2048, expected.begin() + 3 * 2048, 0);
  std::fill(expected.begin() + 5 * 2048, expected.end(), 0);
  EXPECT_EQ(ReadWholeFile(dir / "s.bin"), expected);
  EXPECT_EQ(spy.values.back(), 6u * 2048);

  EXPECT_EQ(reader.SaveStreamToFile(&stream, 100, 2048, (dir / "s.bin").string()), 80);
  // The spy has already counted the checks of the earlier saves, so the cancel is set relative to
  // them. The second new check stops the copy after one block of 2048 bytes.
  spy.cancelAtCall = spy.cancelChecks + 2;
  const int before = OpenDescriptors();
  EXPECT_EQ(reader.SaveStreamToFile(&stream, 6 * 2048, 2048, (dir / "c.bin").string()), 1223);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(ReadWholeFile(dir / "c.bin"), volume.Expected(10, 0, 2048));
}

}  // namespace
