// Answers MMC command blocks from a disc image as an optical drive would: data, status
// and fixed-format sense (MmcSense.h).
//
//   TEST UNIT READY (00)   GOOD, or 02/3A/00 without a medium
//   INQUIRY (12)           standard data (36 bytes), peripheral type 5, removable;
//                          vital product data pages are refused with 05/24/00
//   READ CAPACITY (25)     last LBA (bytes 0-3) and block length 2048 (bytes 4-7)
//   READ(10) (28)          2048 bytes of user data per sector
//   READ TOC (43)          format 0 (LBA or MSF form, from a starting track) and
//                          format 1 (session information); other formats 05/24/00
//   READ TRACK INFO (52)   address type 0 (LBA) or 1 (track number); 48-byte reply
//   READ CD (BE)           byte 9 = F8: the 2352-byte raw sector (PCM for audio);
//                          byte 9 = 10: user data only (2048, or 2352 for audio);
//                          any other byte 9 or sub-channel data: 05/24/00. The expected
//                          sector type of byte 1 is checked (05/64/00 on a mismatch;
//                          MODE2 forms are not told apart).
//   anything else          05/20/00
//
// Reads check the whole range against the capacity first (05/21/00, nothing sent);
// then sector by sector an audio sector under READ(10) ends the command with 05/64/00
// and an unreadable one with 03/11/00, after the sectors before it were transferred.
// A read error of the image file ends the command with 03/11/00 and nothing
// transferred, as a drive whose read failed somewhere in the range.
// Replies are cut to the allocation length and to the caller's buffer; a read stops
// when the buffer is full. Without a medium every medium command gives 02/3A/00.
#pragma once

#include <string>

#include "platform/Device/DeviceHandle.h"
#include "platform/Device/Emulated/DiscImage.h"

namespace platform::emulated {

struct DriveIdentity {
  std::string vendor;    // up to 8 characters
  std::string product;   // up to 16
  std::string revision;  // up to 4
};

// How a command ended, for what a drive does beyond its reply (a failed read's retries).
enum class CommandEnd : uint8_t { kDone, kUnreadableSector };

class MmcResponder {
 public:
  // image may be null (no medium); an image of no sectors is also answered as no medium.
  MmcResponder(const DiscImage* image, DriveIdentity identity);

  // Answers one command: fills the data buffer, dataTransferred, scsiStatus and sense.
  CommandEnd Execute(PassThroughRequest& request) const;

  const DriveIdentity& Identity() const { return identity_; }

 private:
  class Reply;

  bool HasMedium() const { return image_ != nullptr && image_->SectorCount() > 0; }
  void Inquiry(PassThroughRequest& request, Reply& reply) const;
  void ReadCapacity(PassThroughRequest& request, Reply& reply) const;
  CommandEnd Read10(PassThroughRequest& request, Reply& reply) const;
  CommandEnd ReadCd(PassThroughRequest& request, Reply& reply) const;
  void ReadToc(PassThroughRequest& request, Reply& reply) const;
  void ReadTrackInformation(PassThroughRequest& request, Reply& reply) const;
  // Sends count sectors (user data or raw) from lba on, as far as the buffer holds
  // them; a sector that cannot be given ends the command with its sense.
  CommandEnd SendSectors(PassThroughRequest& request, Reply& reply, uint64_t lba, uint32_t count, bool raw) const;

  const DiscImage* image_;
  DriveIdentity identity_;
};

}  // namespace platform::emulated
