// What describes a drive: the storage descriptor, INQUIRY texts, and sysfs places.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Device/InquiryData.h"
#include "platform/Device/StorageDescriptor.h"
#include "platform/Device/SysfsDevice.h"

namespace {

// Assembles a little-endian value byte by byte, so the result depends neither on the host's byte
// order nor on the alignment of p.
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

TEST(StorageDescriptor, LayoutOfHeaderAndTexts) {
  uint8_t reply[128];
  // The filler is non-zero so that fields expected to be 0 must really be written, and a write
  // past the end shows.
  std::memset(reply, 0xCC, sizeof(reply));
  uint32_t size = platform::BuildStorageDescriptor("VEND", "Product", "1.2", platform::kBusTypeUsb, reply,
                                                   sizeof(reply));
  // The header takes 36 bytes, and each text is followed by a zero byte: 5 for VEND, 8 for Product
  // and 4 for 1.2, 53 in all.
  ASSERT_EQ(size, 36u + 5 + 8 + 4);
  EXPECT_EQ(U32(reply + 0), 36u);
  EXPECT_EQ(U32(reply + 4), size);
  EXPECT_EQ(reply[8], 5);   // CD/DVD
  EXPECT_EQ(reply[10], 1);  // removable
  // Each offset is the previous one plus that text's length with its terminator: 36, then 36 + 5 =
  // 41, then 41 + 8 = 49.
  EXPECT_EQ(U32(reply + 12), 36u);
  EXPECT_EQ(U32(reply + 16), 41u);
  EXPECT_EQ(U32(reply + 20), 49u);
  EXPECT_EQ(U32(reply + 24), 0u);  // no serial number
  EXPECT_EQ(U32(reply + 28), platform::kBusTypeUsb);
  EXPECT_EQ(U32(reply + 32), 0u);
  // The literal is split after the second zero byte because "\01" would be read as a single octal
  // escape.
  EXPECT_EQ(std::memcmp(reply + 36, "VEND\0Product\0" "1.2\0", 17), 0);
  EXPECT_EQ(reply[size], 0xCC);  // nothing past the descriptor
}

TEST(StorageDescriptor, EmptyTextsAndSmallReplies) {
  uint8_t reply[64];
  uint32_t size = platform::BuildStorageDescriptor("", "Drive", "", platform::kBusTypeScsi, reply, sizeof(reply));
  // Only "Drive" and its terminator follow the header: 36 + 6 = 42. An empty text takes no space,
  // and its offset is 0 instead of pointing at an empty string.
  EXPECT_EQ(size, 42u);
  EXPECT_EQ(U32(reply + 12), 0u);
  EXPECT_EQ(U32(reply + 16), 36u);
  EXPECT_EQ(U32(reply + 20), 0u);
  // One byte too few gives 0, not a shortened descriptor; the next line shows that an exact fit is
  // enough.
  EXPECT_EQ(platform::BuildStorageDescriptor("", "Drive", "", 1, reply, 41), 0u);
  EXPECT_EQ(platform::BuildStorageDescriptor("", "Drive", "", 1, reply, 42), 42u);
  EXPECT_EQ(platform::BuildStorageDescriptor("", "", "", 1, nullptr, 100), 0u);
  // The explicit length keeps the embedded zero byte in the string. The text ends there all the
  // same, so "AB" and its terminator give 36 + 3 = 39.
  EXPECT_EQ(platform::BuildStorageDescriptor(std::string("AB\0CD", 5), "", "", 1, reply, sizeof(reply)), 39u);
}

TEST(InquiryIdentity, TextsAreCutAndTrimmed) {
  uint8_t data[36] = {0x05, 0x80, 0x05, 0x02, 31};
  // Vendor, product and revision sit at fixed places, 8, 16 and 32. The vendor has spaces on both
  // sides to show that both ends are trimmed, and the revision ends in a zero byte that must not
  // reach the text.
  std::memcpy(data + 8, "  TSST  ", 8);
  std::memcpy(data + 16, "DVD-ROM SH-D162C", 16);
  std::memcpy(data + 32, "TS0\0", 4);
  platform::InquiryIdentity id = platform::ParseInquiryIdentity(data, sizeof(data));
  EXPECT_EQ(id.vendor, "TSST");
  EXPECT_EQ(id.product, "DVD-ROM SH-D162C");
  EXPECT_EQ(id.revision, "TS0");

  // Twenty bytes hold the whole vendor but just four characters of the product, and end before the
  // revision begins.
  platform::InquiryIdentity shortReply = platform::ParseInquiryIdentity(data, 20);
  EXPECT_EQ(shortReply.vendor, "TSST");
  EXPECT_EQ(shortReply.product, "DVD-");
  EXPECT_EQ(shortReply.revision, "");
  // A reply of 8 bytes stops exactly where the vendor would start.
  EXPECT_EQ(platform::ParseInquiryIdentity(data, 8).vendor, "");
  EXPECT_EQ(platform::ParseInquiryIdentity(nullptr, 36).product, "");
  // Sixteen tabs must leave an empty product, so spaces are not the only characters removed.
  std::memcpy(data + 16, "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t", 16);
  EXPECT_EQ(platform::ParseInquiryIdentity(data, sizeof(data)).product, "");
}

TEST(SysfsDevice, BusTypeFromThePath) {
  struct {
    const char* path;
    // Numbered components such as ata2 and usb2 decide the bus. notata and usbmon merely contain
    // those letters and must not match; paths without a match, the empty one included, fall back
    // to SCSI.
    uint32_t bus;
  } cases[] = {
      {"/sys/devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0", platform::kBusTypeAta},
      {"/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", platform::kBusTypeUsb},
      {"/sys/devices/pci0000:00/0000:00:10.0/host2/target2:0:1/2:0:1:0", platform::kBusTypeScsi},
      {"/sys/devices/platform/notata/host0/target0:0:0/0:0:0:0", platform::kBusTypeScsi},
      {"/sys/devices/pci0000:00/usbmon/host0/0:0:0:0", platform::kBusTypeScsi},
      {"", platform::kBusTypeScsi},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::BusTypeFromSysfsPath(c.path), c.bus) << c.path;
}

TEST(SysfsDevice, ScsiAddressFromTheName) {
  // The four numbers come from the last path component, in the order port, path, target, unit.
  auto address = platform::ScsiAddressFromSysfsName("/sys/devices/x/host3/target3:1:4/3:1:4:2");
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(address->length, 8u);
  EXPECT_EQ(address->portNumber, 3);
  EXPECT_EQ(address->pathId, 1);
  EXPECT_EQ(address->targetId, 4);
  EXPECT_EQ(address->lun, 2);
  // The name must be exactly four numbers. Refused are missing, empty or extra fields, letters,
  // 256, which does not fit in a byte, and the zero-padded 0003.
  for (const char* bad : {"", "/x/target3:1:4", "/x/3:1:4:", "/x/3:1:4:2:0", "/x/3:1:4:256", "/x/3:a:4:2",
                          "/x/3::4:2", "/x/0003:1:4:2"}) {
    EXPECT_FALSE(platform::ScsiAddressFromSysfsName(bad).has_value()) << bad;
  }
}

TEST(SysfsDevice, ScsiAddressFromIdLun) {
  // The packed value holds one field per byte, from the lowest up: target 3, unit 1, path 2, port
  // 5. That order differs from the one in the sysfs name.
  platform::ScsiAddress address = platform::ScsiAddressFromIdLun(0x05020103u);
  EXPECT_EQ(address.length, 8u);
  EXPECT_EQ(address.portNumber, 5);
  EXPECT_EQ(address.pathId, 2);
  EXPECT_EQ(address.targetId, 3);
  EXPECT_EQ(address.lun, 1);
}

}  // namespace
