#include "platform/Device/Emulated/MmcResponder.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Device/Emulated/MmcSense.h"
#include "platform/Device/Emulated/RawSector.h"
#include "platform/Device/ScsiCodes.h"

namespace platform::emulated {

namespace {

constexpr uint32_t kBlockLength = 2048;
constexpr uint8_t kControlData = 0x04;
constexpr uint8_t kAdrPosition = 0x10;
constexpr uint8_t kLeadOutTrack = 0xAA;
constexpr size_t kInquiryLength = 36;
constexpr size_t kTrackInformationLength = 48;

uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
uint32_t Be24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Addresses in command replies are 32 bits wide; a larger image is cut there.
uint32_t Clip32(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFFu)); }

uint8_t ControlOf(const DiscTrack& track) { return track.IsData() ? kControlData : 0; }

size_t CdbLengthFor(uint8_t opcode) {
  if (opcode < 0x20) return 6;
  if (opcode < 0x60) return 10;
  if (opcode >= 0xA0 && opcode < 0xC0) return 12;
  return 1;
}

SenseCode SenseFor(SectorResult result) {
  switch (result) {
    case SectorResult::OutOfRange: return kSenseLbaOutOfRange;
    case SectorResult::IllegalMode: return kSenseIllegalModeForTrack;
    case SectorResult::Unreadable:
    case SectorResult::FileReadFailed:
    case SectorResult::Ok: break;
  }
  return kSenseUnrecoveredRead;
}

void PutPadded(uint8_t* out, size_t width, const std::string& text) {
  std::memset(out, ' ', width);
  std::memcpy(out, text.data(), std::min(width, text.size()));
}

// The 4-byte address of a TOC descriptor: an LBA, or 0, M, S, F of LBA + 150.
void PutTocAddress(uint8_t* out, uint64_t lba, bool msf) {
  if (!msf) {
    PutBe32(out, Clip32(lba));
    return;
  }
  uint64_t address = lba + kLeadInFrames;
  out[0] = 0;
  out[1] = static_cast<uint8_t>(std::min<uint64_t>(address / (60 * 75), 0xFF));
  out[2] = static_cast<uint8_t>((address / 75) % 60);
  out[3] = static_cast<uint8_t>(address % 75);
}

}  // namespace

// Where a command's data goes: the caller's buffer, up to its length.
class MmcResponder::Reply {
 public:
  explicit Reply(PassThroughRequest& request)
      : out_(request.direction == DataDirection::In ? static_cast<uint8_t*>(request.data) : nullptr),
        capacity_(out_ ? request.dataLength : 0),
        transferred_(&request.dataTransferred) {
    *transferred_ = 0;
  }

  uint32_t Room() const { return capacity_ - *transferred_; }

  // Sends up to length bytes (also limited by the room left).
  void Send(const uint8_t* bytes, size_t length) {
    size_t n = std::min<size_t>(length, Room());
    if (n == 0) return;
    std::memcpy(out_ + *transferred_, bytes, n);
    *transferred_ += static_cast<uint32_t>(n);
  }

  // Where a whole block of length bytes can be written in place, or null.
  uint8_t* Place(size_t length) { return Room() >= length ? out_ + *transferred_ : nullptr; }
  void Commit(size_t length) { *transferred_ += static_cast<uint32_t>(length); }
  // Takes back everything sent: the command gives no data.
  void Withdraw() { *transferred_ = 0; }

 private:
  uint8_t* out_;
  uint32_t capacity_;
  uint32_t* transferred_;
};

MmcResponder::MmcResponder(const DiscImage* image, DriveIdentity identity)
    : image_(image), identity_(std::move(identity)) {}

CommandEnd MmcResponder::Execute(PassThroughRequest& request) const {
  request.scsiStatus = kScsiStatusGood;
  std::memset(request.sense, 0, sizeof(request.sense));
  Reply reply(request);

  uint8_t opcode = request.cdbLength > 0 ? request.cdb[0] : 0xFF;
  if (request.cdbLength < CdbLengthFor(opcode)) {
    SetCheckCondition(request, kSenseInvalidField);
    return CommandEnd::kDone;
  }
  switch (opcode) {
    case kOpRead10: return Read10(request, reply);
    case kOpReadCd: return ReadCd(request, reply);
    case kOpTestUnitReady:
      if (!HasMedium()) SetCheckCondition(request, kSenseNoMedium);
      break;
    case kOpInquiry: Inquiry(request, reply); break;
    case kOpReadCapacity: ReadCapacity(request, reply); break;
    case kOpReadToc: ReadToc(request, reply); break;
    case kOpReadTrackInformation: ReadTrackInformation(request, reply); break;
    default: SetCheckCondition(request, kSenseInvalidOpcode); break;
  }
  return CommandEnd::kDone;
}

void MmcResponder::Inquiry(PassThroughRequest& request, Reply& reply) const {
  const uint8_t* cdb = request.cdb;
  if ((cdb[1] & 0x01) != 0 || cdb[2] != 0) {
    SetCheckCondition(request, kSenseInvalidField);
    return;
  }
  uint8_t data[kInquiryLength] = {};
  data[0] = 0x05;  // CD/DVD device
  data[1] = 0x80;  // removable medium
  data[2] = 0x05;
  data[3] = 0x02;
  data[4] = kInquiryLength - 5;
  PutPadded(data + 8, 8, identity_.vendor);
  PutPadded(data + 16, 16, identity_.product);
  PutPadded(data + 32, 4, identity_.revision);
  reply.Send(data, std::min<size_t>(kInquiryLength, Be16(cdb + 3)));
}

void MmcResponder::ReadCapacity(PassThroughRequest& request, Reply& reply) const {
  if (!HasMedium()) {
    SetCheckCondition(request, kSenseNoMedium);
    return;
  }
  uint8_t data[8];
  PutBe32(data, Clip32(image_->SectorCount() - 1));
  PutBe32(data + 4, kBlockLength);
  reply.Send(data, sizeof(data));
}

CommandEnd MmcResponder::Read10(PassThroughRequest& request, Reply& reply) const {
  if (!HasMedium()) {
    SetCheckCondition(request, kSenseNoMedium);
    return CommandEnd::kDone;
  }
  uint64_t lba = Be32(request.cdb + 2);
  uint32_t count = Be16(request.cdb + 7);
  if (count > 0 && lba + count > image_->SectorCount()) {
    SetCheckCondition(request, kSenseLbaOutOfRange);
    return CommandEnd::kDone;
  }
  return SendSectors(request, reply, lba, count, false);
}

CommandEnd MmcResponder::ReadCd(PassThroughRequest& request, Reply& reply) const {
  if (!HasMedium()) {
    SetCheckCondition(request, kSenseNoMedium);
    return CommandEnd::kDone;
  }
  const uint8_t* cdb = request.cdb;
  unsigned expectedType = (cdb[1] >> 2) & 0x07;
  uint8_t fields = cdb[9];
  bool wholeSector = fields == 0xF8;
  if (expectedType > 5 || (fields != 0xF8 && fields != 0x10) || (cdb[10] & 0x07) != 0) {
    SetCheckCondition(request, kSenseInvalidField);
    return CommandEnd::kDone;
  }
  uint64_t lba = Be32(cdb + 2);
  uint32_t count = Be24(cdb + 6);
  if (count > 0 && lba + count > image_->SectorCount()) {
    SetCheckCondition(request, kSenseLbaOutOfRange);
    return CommandEnd::kDone;
  }
  // Track by track: each has one sector type and one reply length per sector.
  for (uint32_t done = 0; done < count && reply.Room() > 0;) {
    const DiscTrack* track = image_->TrackAt(lba + done);
    if (track == nullptr) {
      SetCheckCondition(request, kSenseLbaOutOfRange);
      return CommandEnd::kDone;
    }
    bool audio = track->kind == SectorKind::Audio;
    bool mode2 = track->kind == SectorKind::Mode2Raw;
    bool typeMatches = expectedType == 0 || (expectedType == 1 && audio) ||
                       (expectedType == 2 && !audio && !mode2) || (expectedType >= 3 && mode2);
    if (!typeMatches) {
      SetCheckCondition(request, kSenseIllegalModeForTrack);
      return CommandEnd::kDone;
    }
    const uint64_t trackLeft = image_->TrackEnd(*track) - (lba + done);
    const auto inTrack = static_cast<uint32_t>(std::min<uint64_t>(count - done, trackLeft));
    const CommandEnd end = SendSectors(request, reply, lba + done, inTrack, wholeSector || audio);
    if (end != CommandEnd::kDone || reply.Room() == 0) return end;
    done += inTrack;
  }
  return CommandEnd::kDone;
}

CommandEnd MmcResponder::SendSectors(PassThroughRequest& request, Reply& reply, uint64_t lba, uint32_t count,
                                     bool raw) const {
  const size_t length = raw ? kRawSectorSize : kUserDataSize;
  // Whole sectors go straight into the caller's buffer; a buffer that ends inside a
  // sector gets that sector's first bytes.
  const auto whole = static_cast<uint32_t>(std::min<uint64_t>(count, reply.Room() / length));
  DiscImage::Run run{};
  if (whole > 0) {
    run = raw ? image_->ReadRawSectors(lba, whole, reply.Place(whole * length))
              : image_->ReadUserData(lba, whole, reply.Place(whole * length));
    reply.Commit(run.sectors * length);
  }
  if (run.stop == SectorResult::Ok && whole < count && reply.Room() > 0) {
    uint8_t partial[kRawSectorSize];
    run = raw ? image_->ReadRawSectors(lba + whole, 1, partial) : image_->ReadUserData(lba + whole, 1, partial);
    if (run.stop == SectorResult::Ok) reply.Send(partial, length);
  }
  if (run.stop == SectorResult::FileReadFailed) reply.Withdraw();
  if (run.stop != SectorResult::Ok) {
    SetCheckCondition(request, SenseFor(run.stop));
    const bool unreadable = run.stop == SectorResult::Unreadable || run.stop == SectorResult::FileReadFailed;
    return unreadable ? CommandEnd::kUnreadableSector : CommandEnd::kDone;
  }
  return CommandEnd::kDone;
}

void MmcResponder::ReadToc(PassThroughRequest& request, Reply& reply) const {
  if (!HasMedium()) {
    SetCheckCondition(request, kSenseNoMedium);
    return;
  }
  const uint8_t* cdb = request.cdb;
  bool msf = (cdb[1] & 0x02) != 0;
  unsigned format = cdb[2] & 0x0F;
  if (format == 0) format = cdb[9] >> 6;  // where older drives took the format
  unsigned startTrack = cdb[6];
  uint32_t allocation = Be16(cdb + 7);
  const std::vector<DiscTrack>& tracks = image_->Tracks();

  std::vector<uint8_t> data(4);
  data[2] = static_cast<uint8_t>(tracks.front().number);
  data[3] = static_cast<uint8_t>(tracks.back().number);
  auto addDescriptor = [&](uint8_t control, uint8_t number, uint64_t lba) {
    uint8_t d[8] = {0, static_cast<uint8_t>(kAdrPosition | control), number, 0};
    PutTocAddress(d + 4, lba, msf);
    data.insert(data.end(), d, d + 8);
  };

  if (format == 0) {
    if (startTrack > static_cast<unsigned>(tracks.back().number) && startTrack != kLeadOutTrack) {
      SetCheckCondition(request, kSenseInvalidField);
      return;
    }
    for (const DiscTrack& track : tracks) {
      if (startTrack != kLeadOutTrack && static_cast<unsigned>(track.number) >= startTrack) {
        addDescriptor(ControlOf(track), static_cast<uint8_t>(track.number), track.start);
      }
    }
    addDescriptor(ControlOf(tracks.back()), kLeadOutTrack, image_->SectorCount());
  } else if (format == 1) {
    data[2] = 1;  // one session
    data[3] = 1;
    addDescriptor(ControlOf(tracks.front()), static_cast<uint8_t>(tracks.front().number),
                  tracks.front().start);
  } else {
    SetCheckCondition(request, kSenseInvalidField);
    return;
  }
  PutBe16(data.data(), static_cast<uint32_t>(data.size() - 2));
  reply.Send(data.data(), std::min<size_t>(data.size(), allocation));
}

void MmcResponder::ReadTrackInformation(PassThroughRequest& request, Reply& reply) const {
  if (!HasMedium()) {
    SetCheckCondition(request, kSenseNoMedium);
    return;
  }
  const uint8_t* cdb = request.cdb;
  unsigned addressType = cdb[1] & 0x03;
  uint32_t value = Be32(cdb + 2);
  uint32_t allocation = Be16(cdb + 7);
  const std::vector<DiscTrack>& tracks = image_->Tracks();

  const DiscTrack* found = nullptr;
  if (addressType == 0) {
    if (value >= image_->SectorCount()) {
      SetCheckCondition(request, kSenseLbaOutOfRange);
      return;
    }
    found = &tracks.front();  // the track that holds the LBA as the TOC divides the disc
    for (const DiscTrack& track : tracks) {
      if (track.start <= value) found = &track;
    }
  } else if (addressType == 1) {
    for (const DiscTrack& track : tracks) {
      if (static_cast<uint32_t>(track.number) == value) found = &track;
    }
  }
  if (found == nullptr) {
    SetCheckCondition(request, kSenseInvalidField);
    return;
  }

  uint8_t data[kTrackInformationLength] = {};
  PutBe16(data, kTrackInformationLength - 2);
  data[2] = static_cast<uint8_t>(found->number);
  data[3] = 1;  // session
  data[5] = ControlOf(*found);
  data[6] = found->kind == SectorKind::Mode2Raw ? 0x02 : (found->IsData() ? 0x01 : 0x0F);
  PutBe32(data + 8, Clip32(found->start));
  PutBe32(data + 24, Clip32(found->size));
  PutBe32(data + 28, Clip32(found->start + found->size - 1));  // last recorded address
  reply.Send(data, std::min<size_t>(sizeof(data), allocation));
}

}  // namespace platform::emulated
