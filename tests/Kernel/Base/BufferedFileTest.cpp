/*
 * Runs KBufferedFile against real files in a scratch folder and against /dev/full. Open takes 1
 * for writing and 0 for reading, and its calls answer 1 for success and 0 for failure. Because
 * written bytes may wait in the buffer, a failed write can first show in Close, so the tests check
 * that result too.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "Kernel/Base/BufferedFile.h"
#include "support/TestSupport.h"

namespace {

using testsupport::PatternBytes;
using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using testsupport::WriteWholeFile;

TEST(BufferedFile, WritesFiveMiBInOddPiecesExactly) {
  ScratchDir dir;
  const auto data = PatternBytes(5 * 1024 * 1024, 1);
  KBufferedFile file;
  ASSERT_EQ(file.Open((dir / "out.bin").string(), 1), 1);
  size_t at = 0;
  u32 piece = 1;
  while (at < data.size()) {
    u32 n = static_cast<u32>(std::min<size_t>(piece, data.size() - at));
    u32 done = 0;
    ASSERT_EQ(file.Write(data.data() + at, n, &done), 1);
    ASSERT_EQ(done, n);
    at += n;
    // Pieces run 1, 10, 37, 118 and so on up to 2391481, then start again from 4093, so they meet
    // the buffer's edge at many offsets.
    piece = piece * 3 + 7;
    if (piece > 3'000'000) piece = 4093;
  }
  ASSERT_EQ(file.Close(), 1);
  EXPECT_EQ(ReadWholeFile(dir / "out.bin"), data);
}

TEST(BufferedFile, ReadPastTheEndReturnsAShortCount) {
  ScratchDir dir;
  const auto data = PatternBytes(KBufferedFile::kBufferSize + 100, 2);
  WriteWholeFile(dir / "in.bin", data);

  KBufferedFile file;
  ASSERT_EQ(file.Open((dir / "in.bin").string(), 0), 1);
  // All but four bytes are read first, so the next request for 10 gets 4 and the one after gets 0.
  // Both still answer 1: the end of the file is no error.
  std::vector<u8> head(data.size() - 4);
  u32 done = 0;
  ASSERT_EQ(file.Read(head.data(), static_cast<u32>(head.size()), &done), 1);
  EXPECT_EQ(done, head.size());
  u8 tail[10] = {};
  ASSERT_EQ(file.Read(tail, 10, &done), 1);
  EXPECT_EQ(done, 4u);
  EXPECT_TRUE(std::equal(tail, tail + 4, data.end() - 4));
  ASSERT_EQ(file.Read(tail, 10, &done), 1);
  EXPECT_EQ(done, 0u);
}

TEST(BufferedFile, RefusesTheWrongModeAndMissingFiles) {
  ScratchDir dir;
  KBufferedFile file;
  u8 byte = 0;
  u32 done = 99;
  EXPECT_EQ(file.Read(&byte, 1, &done), 0);
  EXPECT_EQ(file.Open((dir / "missing").string(), 0), 0);

  ASSERT_EQ(file.Open((dir / "w.bin").string(), 1), 1);
  // The mode is checked in both directions; this open also leaves the empty file that is opened
  // for reading below.
  EXPECT_EQ(file.Read(&byte, 1, &done), 0);
  ASSERT_EQ(file.Close(), 1);
  ASSERT_EQ(file.Open((dir / "w.bin").string(), 0), 1);
  EXPECT_EQ(file.Write(&byte, 1, &done), 0);
}

TEST(BufferedFile, AFullDiskIsReportedAsFailure) {
  // /dev/full accepts the open and refuses every write with ENOSPC.
  KBufferedFile file;
  if (!file.Open("/dev/full", 1)) GTEST_SKIP() << "/dev/full is not writable here";
  const auto data = PatternBytes(1000, 3);
  u32 done = 0;
  ASSERT_EQ(file.Write(data.data(), 1000, &done), 1);  // still in the buffer
  EXPECT_EQ(file.Close(), 0);

  ASSERT_EQ(file.Open("/dev/full", 1), 1);
  const auto big = PatternBytes(KBufferedFile::kBufferSize + 10, 4);
  // More than a buffer's worth cannot all wait, so here Write itself meets the error, and Close
  // still reports it afterwards.
  EXPECT_EQ(file.Write(big.data(), static_cast<u32>(big.size()), &done), 0);
  EXPECT_EQ(file.Close(), 0);
}

}  // namespace
