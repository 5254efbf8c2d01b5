/*
 * Checks the bytes of the commands sent to an optical drive and the parsing of two of its replies,
 * the track information and the table of contents. In both replies the length the drive states is
 * weighed against what the buffer can hold, so a short or false reply yields fewer tracks or no
 * value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Kernel/Device/MmcCommands.h"
#include "Kernel/Device/TableOfContents.h"
#include "Kernel/support/ScriptedDrive.h"

namespace {

std::vector<uint8_t> Bytes(const mmc::CommandBlock& block) {
  return std::vector<uint8_t>(block.bytes, block.bytes + block.length);
}

TEST(MmcCommands, BuildsTheCommandBlocksByteForByte) {
  // Numbers are stored high byte first: the address fills bytes 2 to 5, the count bytes 7 and 8.
  EXPECT_EQ(Bytes(mmc::BuildRead10(0x12345678, 0x9ABC)),
            (std::vector<uint8_t>{0x28, 0, 0x12, 0x34, 0x56, 0x78, 0, 0x9A, 0xBC, 0}));
  // The count takes three bytes here, 6 to 8, so 0x0506 is stored as 0, 5, 6.
  EXPECT_EQ(Bytes(mmc::BuildReadCd(0x01020304, 0x0506)),
            (std::vector<uint8_t>{0xBE, 0, 1, 2, 3, 4, 0, 5, 6, 0xF8, 0, 0}));
  // The reply size 0x0324 is 804: a 4-byte header and 100 descriptors of 8 bytes.
  EXPECT_EQ(Bytes(mmc::BuildReadToc()), (std::vector<uint8_t>{0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24, 0}));
  EXPECT_EQ(Bytes(mmc::BuildReadTrackInformation(3)),
            (std::vector<uint8_t>{0x52, 1, 0, 0, 0, 3, 0, 0x01, 0x28, 0}));
  EXPECT_EQ(Bytes(mmc::BuildReadCapacity()), (std::vector<uint8_t>{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(MmcCommands, TrackSizeIsTakenOnlyWhenTheReplyHoldsIt) {
  uint8_t reply[296] = {};
  reply[27] = 77;
  uint32_t size = 0;
  // The length leaves out its own two bytes: 46 means 48 bytes, which covers the size field ending
  // at byte 27.
  reply[1] = 46;  // a full reply
  EXPECT_TRUE(mmc::TrackSizeFromReply(reply, sizeof reply, &size));
  EXPECT_EQ(size, 77u);
  reply[1] = 20;  // the reply ends before the track size field
  EXPECT_FALSE(mmc::TrackSizeFromReply(reply, sizeof reply, &size));
  reply[1] = 46;
  // The header claims enough, but a 27-byte buffer lacks byte 27, the field's last.
  EXPECT_FALSE(mmc::TrackSizeFromReply(reply, 27, &size));
}

// Track counts of tables as a drive might return them, good and bad.
TEST(TableOfContents, TrackCountIsBoundedByTheReply) {
  using scripted::MakeToc;
  struct Case {
    const char* what;
    std::vector<uint8_t> reply;
    int count;
  } cases[] = {
      {"three tracks and a lead-out", MakeToc(1, 3, {{0, 1, 0}, {0, 2, 100}, {4, 3, 200}, {4, 0xAA, 300}}), 3},
      {"no reply at all reads as one track", {}, 1},
      {"header claims 99 tracks, reply holds two descriptors", MakeToc(1, 99, {{4, 1, 0}, {4, 0xAA, 50}}), 2},
      {"last track below the first", MakeToc(5, 2, {{4, 5, 0}, {4, 0xAA, 50}}), 0},
      {"a header without descriptors", MakeToc(1, 1, {}), 0},
      {"more than 99 tracks", MakeToc(0, 200, std::vector<scripted::TocTrack>(100)), 99},
  };
  for (const Case& c : cases) {
    KTableOfContents toc;
    std::copy(c.reply.begin(), c.reply.end(), toc.Data());
    toc.BoundToReply();
    EXPECT_EQ(toc.TrackCount(), c.count) << c.what;
  }
}

TEST(TableOfContents, BytesPastTheDataLengthAreNotDescriptors) {
  KTableOfContents toc;
  std::vector<uint8_t> reply = scripted::MakeToc(1, 1, {{4, 1, 0}});
  std::copy(reply.begin(), reply.end(), toc.Data());
  // Left-overs in the buffer after the reply must not show as a lead-out.
  toc.Data()[4 + 8 + 2] = 0xAA;
  toc.Data()[4 + 8 + 7] = 9;
  toc.BoundToReply();
  EXPECT_FALSE(toc.IsLeadOut(1));
  EXPECT_EQ(toc.StartAddress(1), 0u);
  // An oversized data length is bounded by the buffer.
  toc.Data()[0] = 0xFF;
  toc.Data()[1] = 0xFF;
  toc.BoundToReply();
  // Index 99 is the last of 100 descriptors; index 100 would start at byte 4 + 100 * 8 = 804.
  EXPECT_EQ(toc.StartAddress(99), 0u);
  EXPECT_EQ(toc.StartAddress(100), 0u);
}

}  // namespace
