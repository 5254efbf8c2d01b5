// The SG_IO transport without a drive: request to header, header back to request.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Device/SgIoTranslation.h"
#include "platform/Win32Error.h"

namespace {

using platform::DataDirection;
using platform::PassThroughRequest;

// Builds the valid request that the tests below then vary: a READ(10) for 2 blocks from block
// 0x1234 (bytes 2 to 5 hold the address, 7 and 8 the count), which is 4096 bytes with 2048-byte
// blocks. The buffer is only pointed to, so it must outlive the request. timeoutSeconds is left
// untouched.
PassThroughRequest Read10Request(uint8_t* buffer, uint32_t length) {
  PassThroughRequest request;
  const uint8_t cdb[10] = {0x28, 0, 0, 0, 0x12, 0x34, 0, 0, 2, 0};
  std::memcpy(request.cdb, cdb, sizeof(cdb));
  request.cdbLength = 10;
  request.direction = DataDirection::In;
  request.data = buffer;
  request.dataLength = length;
  request.senseLength = 14;
  return request;
}

TEST(SgIoHeader, CarriesTheRequest) {
  uint8_t buffer[4096];
  uint8_t sense[platform::kMaxSenseLength];
  PassThroughRequest request = Read10Request(buffer, sizeof(buffer));
  sg_io_hdr_t hdr;
  ASSERT_EQ(platform::BuildSgIoHeader(request, sense, &hdr), 0);
  EXPECT_EQ(hdr.interface_id, 'S');
  EXPECT_EQ(hdr.dxfer_direction, SG_DXFER_FROM_DEV);
  EXPECT_EQ(hdr.cmd_len, 10);
  EXPECT_EQ(hdr.cmdp, request.cdb);
  EXPECT_EQ(hdr.dxferp, buffer);
  EXPECT_EQ(hdr.dxfer_len, 4096u);
  EXPECT_EQ(hdr.sbp, sense);
  EXPECT_EQ(hdr.mx_sb_len, platform::kMaxSenseLength);  // all of it, whatever the caller wants
  // Read10Request sets no time-out, so this is what a request gets by default, in milliseconds.
  EXPECT_EQ(hdr.timeout, 60000u);
  EXPECT_EQ(hdr.iovec_count, 0);
  EXPECT_EQ(hdr.flags, 0u);

  request.direction = DataDirection::Out;
  // 5000000 s is 5000000000 ms, above the 32-bit maximum of 4294967295, so the header must carry
  // the cap 0xFFFFFFFE and not a wrapped, much shorter time.
  request.timeoutSeconds = 5000000;  // would overflow in milliseconds
  ASSERT_EQ(platform::BuildSgIoHeader(request, sense, &hdr), 0);
  EXPECT_EQ(hdr.dxfer_direction, SG_DXFER_TO_DEV);
  EXPECT_EQ(hdr.timeout, 0xFFFFFFFEu);

  // dataLength is still 4096 here. A null buffer is accepted only because the direction is None;
  // the next test has the same null refused for an inbound request.
  request.direction = DataDirection::None;  // transfers nothing, whatever the length says
  request.data = nullptr;
  ASSERT_EQ(platform::BuildSgIoHeader(request, sense, &hdr), 0);
  EXPECT_EQ(hdr.dxfer_direction, SG_DXFER_NONE);
  EXPECT_EQ(hdr.dxfer_len, 0u);
  EXPECT_EQ(hdr.dxferp, nullptr);
}

TEST(SgIoHeader, RefusesRequestsThatCannotBeSent) {
  uint8_t buffer[2048];
  uint8_t sense[platform::kMaxSenseLength];
  sg_io_hdr_t hdr;
  // Each call starts from a fresh valid request and spoils one field, so a refusal can only come
  // from that field.
  auto refused = [&](void (*spoil)(PassThroughRequest&)) {
    PassThroughRequest request = Read10Request(buffer, sizeof(buffer));
    spoil(request);
    return platform::BuildSgIoHeader(request, sense, &hdr) == platform::kErrorInvalidParameter;
  };
  EXPECT_TRUE(refused([](PassThroughRequest& r) { r.cdbLength = 0; }));
  EXPECT_TRUE(refused([](PassThroughRequest& r) { r.cdbLength = 17; }));
  EXPECT_TRUE(refused([](PassThroughRequest& r) { r.senseLength = 33; }));
  EXPECT_TRUE(refused([](PassThroughRequest& r) { r.data = nullptr; }));
  // The longest command block allowed. It also proves that the helper doesn't report every request
  // as refused.
  EXPECT_FALSE(refused([](PassThroughRequest& r) { r.cdbLength = 16; }));
}

// One row of the table: status, host, driver, resid and senseWritten go into the header,
// senseWanted into the request, and result and transferred are what must come back.
struct Completion {
  const char* what;
  uint8_t status;
  uint16_t host;
  uint16_t driver;
  int resid;
  uint8_t senseWritten;
  uint8_t senseWanted;
  int result;
  uint32_t transferred;
};

TEST(SgIoCompletion, FillsTheRequestBack) {
  // A row succeeds with good status, or with a check condition that brought sense data; other
  // outcomes give kErrorIoDevice and 0 bytes, even with a residue of 0. On success the count is
  // length minus residue, held between 0 and 4096: 4096 - 1024 = 3072, while -5 gives 4096 and
  // 9999 gives 0.
  const Completion cases[] = {
      {"good, all transferred", 0x00, 0, 0, 0, 0, 14, 0, 4096},
      {"good, short transfer", 0x00, 0, 0, 1024, 0, 14, 0, 3072},
      {"check condition with sense", 0x02, 0, 0x08, 4096, 18, 14, 0, 0},
      {"sense wanted in full", 0x02, 0, 0x08, 4096, 18, 32, 0, 0},
      {"no sense wanted", 0x02, 0, 0x08, 4096, 18, 0, 0, 0},
      {"device wrote more sense than exists", 0x02, 0, 0x08, 4096, 200, 32, 0, 0},
      {"check condition without sense", 0x02, 0, 0, 4096, 0, 14, platform::kErrorIoDevice, 0},
      {"busy", 0x08, 0, 0, 4096, 0, 14, platform::kErrorIoDevice, 0},
      {"host: no connection", 0x00, 0x01, 0, 0, 0, 14, platform::kErrorIoDevice, 0},
      {"host: time-out", 0x00, 0x03, 0, 4096, 0, 14, platform::kErrorIoDevice, 0},
      {"driver: time-out", 0x00, 0, 0x06, 4096, 0, 14, platform::kErrorIoDevice, 0},
      {"negative residue", 0x00, 0, 0, -5, 0, 14, 0, 4096},
      {"residue above the length", 0x00, 0, 0, 9999, 0, 14, 0, 0},
  };
  uint8_t deviceSense[platform::kMaxSenseLength];
  for (size_t i = 0; i < sizeof(deviceSense); ++i) deviceSense[i] = static_cast<uint8_t>(0x70 + i);
  for (const Completion& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t buffer[4096];
    PassThroughRequest request = Read10Request(buffer, sizeof(buffer));
    request.senseLength = c.senseWanted;
    // Stale bytes that must not survive: the check at the end expects zeros wherever no sense was
    // copied.
    std::memset(request.sense, 0xAB, sizeof(request.sense));
    sg_io_hdr_t hdr;
    ASSERT_EQ(platform::BuildSgIoHeader(request, deviceSense, &hdr), 0);
    // Filled again after the header is built, so the pattern holds whatever that call does to the
    // sense buffer.
    for (size_t i = 0; i < sizeof(deviceSense); ++i) deviceSense[i] = static_cast<uint8_t>(0x70 + i);
    hdr.status = c.status;
    hdr.host_status = c.host;
    hdr.driver_status = c.driver;
    hdr.resid = c.resid;
    hdr.sb_len_wr = c.senseWritten;

    EXPECT_EQ(platform::CompleteSgIo(hdr, deviceSense, request), c.result);
    EXPECT_EQ(request.dataTransferred, c.transferred);
    if (c.result == 0) {
      EXPECT_EQ(request.scsiStatus, c.status);
    }
    // The smallest of written, wanted and 32 wins: 18 written with 14 wanted copies 14, and 200
    // written with 32 wanted copies 32. A failed request gets none.
    size_t copied = c.result == 0 ? std::min<size_t>({c.senseWritten, c.senseWanted, 32}) : 0;
    for (size_t i = 0; i < platform::kMaxSenseLength; ++i) {
      EXPECT_EQ(request.sense[i], i < copied ? 0x70 + i : 0) << "sense byte " << i;
    }
  }
}

}  // namespace
