/*
 * Answers device commands from a Disc description held in memory, so device code can run without
 * hardware. Machine's opener looks the device number up and wraps its Disc in a new Handle, which
 * logs a command block and then dispatches on its opcode. Handles share the Disc, the log and the
 * live count with the Machine through shared pointers, so a test can alter a disc while it is
 * open. SectorByte supplies both the drive's data and the bytes a test expects, so the two agree
 * by construction.
 */
#include "Kernel/support/ScriptedDrive.h"

#include <algorithm>
#include <cstring>

#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/DeviceManager/DeviceList.h"

namespace scripted {

namespace {

constexpr uint32_t kUserSize = 2048;
constexpr uint32_t kRawSize = 2352;

// SCSI fields are big-endian. Widening the bytes before the shift keeps a top byte of 0x80 or more
// out of the sign bit of an int.
uint32_t Be32(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}
uint16_t Be16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }
void PutBe32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}
void PutLe32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Fills fixed-format sense data: the key goes in byte 2, asc in byte 12, and byte 7 holds 10, the
// bytes that follow the first 8 of 18. PassThrough still returns 0 for such a command, so a caller
// learns of the refusal from scsiStatus alone. A shorter sense buffer gets a truncated copy; with
// 8 bytes, asc is lost.
void SetSense(platform::PassThroughRequest& request, uint8_t key, uint8_t asc) {
  request.scsiStatus = 0x02;  // CHECK CONDITION
  uint8_t sense[18] = {0x70, 0, key, 0, 0, 0, 0, 10, 0, 0, 0, 0, asc, 0};
  std::memcpy(request.sense, sense, std::min<size_t>(request.senseLength, sizeof sense));
}

class Handle : public platform::IDeviceHandle {
 public:
  Handle(int number, std::shared_ptr<Disc> disc, std::shared_ptr<std::vector<Command>> log,
         std::shared_ptr<int> live)
      : m_number(number), m_disc(std::move(disc)), m_log(std::move(log)), m_live(std::move(live)) {
    ++*m_live;
  }
  ~Handle() override { --*m_live; }

  int PassThrough(platform::PassThroughRequest& r) override {
    // Logged before the refusal check, so that commands which fail outright are recorded too.
    m_log->push_back(Command{std::vector<uint8_t>(r.cdb, r.cdb + r.cdbLength), r.direction, r.dataLength,
                             r.timeoutSeconds, r.senseLength, r.pathId, r.targetId, r.lun, m_number});
    // The call itself fails here: no status or sense is set, unlike a command the drive rejects.
    if (m_disc->refuseAllCommands) return 1117;
    uint8_t* data = static_cast<uint8_t*>(r.data);
    switch (r.cdb[0]) {
      // The block address is in bytes 2-5 and the count in bytes 7-8: 28 00 00 00 01 00 00 00 10
      // 00 reads 16 sectors from sector 256.
      case 0x28: return ReadBlocks(r, data, Be32(r.cdb + 2), Be16(r.cdb + 7), false);
      case 0xBE: return ReadBlocks(r, data, Be32(r.cdb + 2), Be16(r.cdb + 7), true);
      case 0x43: {
        if (!m_disc->toc) {
          // A rejected command whose buffer is left with rubbish in it.
          std::memset(data, 0x63, r.dataLength);
          SetSense(r, 0x05, 0x24);
          return 0;
        }
        // A short buffer gets only the start of the reply, while the length in its header still
        // covers the whole TOC. A caller can read 4 bytes first to learn the full size.
        uint32_t n = std::min<uint32_t>(r.dataLength, static_cast<uint32_t>(m_disc->toc->size()));
        std::memcpy(data, m_disc->toc->data(), n);
        r.dataTransferred = n;
        return 0;
      }
      case 0x52: {
        auto found = m_disc->trackSizes.find(Be32(r.cdb + 2));
        if (found == m_disc->trackSizes.end()) {
          SetSense(r, 0x05, 0x24);
          return 0;
        }
        uint8_t reply[48] = {};
        // The data length leaves out its own two bytes: 48 - 2 = 46.
        reply[1] = 46;
        PutBe32(reply + 24, found->second);
        uint32_t n = std::min<uint32_t>(r.dataLength, sizeof reply);
        std::memcpy(data, reply, n);
        r.dataTransferred = n;
        return 0;
      }
      case 0x25: {
        if (!m_disc->lastBlock) {
          SetSense(r, 0x02, 0x3A);  // medium not present
          return 0;
        }
        uint8_t reply[8] = {};
        // The reply carries the address of the last block, not the number of blocks: a 1000-sector
        // disc answers 999.
        PutBe32(reply, *m_disc->lastBlock);
        PutBe32(reply + 4, kUserSize);
        std::memcpy(data, reply, std::min<uint32_t>(r.dataLength, sizeof reply));
        r.dataTransferred = std::min<uint32_t>(r.dataLength, sizeof reply);
        return 0;
      }
      default:
        SetSense(r, 0x05, 0x20);  // invalid command operation code
        return 0;
    }
  }

  int GetLengthInfo(uint64_t* bytes) override {
    if (!m_disc->lengthBytes) return 1;
    *bytes = *m_disc->lengthBytes;
    return 0;
  }
  int GetScsiAddress(platform::ScsiAddress* address) override {
    if (!m_disc->scsiAddressAnswers) return 1;
    *address = m_disc->scsiAddress;
    return 0;
  }
  int GetDriveGeometry(platform::DiskGeometry* geometry) override {
    if (!m_disc->driveGeometry) return 1;
    *geometry = *m_disc->driveGeometry;
    return 0;
  }
  int QueryStorageProperty(uint8_t* reply, uint32_t replySize) override {
    if (m_disc->descriptorError) return m_disc->descriptorError;
    // Copies no more than the caller's buffer holds; the descriptor's own size field, at offset 4,
    // still gives the full length.
    std::memcpy(reply, m_disc->descriptor.data(), std::min<size_t>(replySize, m_disc->descriptor.size()));
    return 0;
  }
  // Closing does not change the live count, which falls only when the handle is destroyed.
  int Close() override { return m_disc->closeResult; }

 private:
  // Copies sectors up to the first bad one. Reading 4 user-data sectors from 10 with 12 bad
  // transfers 2 x 2048 = 4096 bytes and fills the places of 12 and 13 with 0xEE. The disc's
  // lastBlock plays no part here.
  int ReadBlocks(platform::PassThroughRequest& r, uint8_t* data, uint32_t lba, uint32_t count, bool raw) {
    uint32_t size = raw ? kRawSize : kUserSize;
    for (uint32_t i = 0; i < count; ++i) {
      if (m_disc->badSectors.count(lba + i)) {
        // What a drive leaves behind the failing sector is not data.
        std::memset(data + size_t{i} * size, 0xEE, size_t{count - i} * size);
        r.dataTransferred = i * size;
        SetSense(r, 0x03, 0x11);  // unrecovered read error
        return 0;
      }
      for (uint32_t k = 0; k < size; ++k) data[size_t{i} * size + k] = SectorByte(lba + i, k, raw);
    }
    r.dataTransferred = count * size;
    return 0;
  }

  int m_number;
  std::shared_ptr<Disc> m_disc;
  std::shared_ptr<std::vector<Command>> m_log;
  std::shared_ptr<int> m_live;
};

}  // namespace

std::vector<uint8_t> MakeToc(uint8_t firstTrack, uint8_t lastTrack, const std::vector<TocTrack>& tracks) {
  std::vector<uint8_t> toc(4 + 8 * tracks.size(), 0);
  // The length field does not count itself: one track and the lead-out take 4 + 2 x 8 = 20 bytes,
  // and the field says 18.
  uint16_t dataLength = static_cast<uint16_t>(toc.size() - 2);
  toc[0] = static_cast<uint8_t>(dataLength >> 8);
  toc[1] = static_cast<uint8_t>(dataLength);
  toc[2] = firstTrack;
  toc[3] = lastTrack;
  for (size_t i = 0; i < tracks.size(); ++i) {
    uint8_t* d = toc.data() + 4 + 8 * i;
    // The control bits share this byte with the 1 in the high half, so a data track gives 0x14.
    d[1] = static_cast<uint8_t>(0x10 | tracks[i].control);
    d[2] = tracks[i].number;
    PutBe32(d + 4, tracks[i].start);
  }
  return toc;
}

// The texts follow a 36-byte header, and each offset is the size reached before its text is added.
// "VENDOR" and "PRODUCT" land at 36 and 43, for a total of 51 bytes with their terminators.
std::vector<uint8_t> MakeDescriptor(const char* vendor, const char* product, uint32_t busType) {
  std::vector<uint8_t> bytes(36, 0);
  auto addText = [&](const char* text, size_t offsetField) {
    if (!text) return;
    PutLe32(bytes.data() + offsetField, static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
  };
  addText(vendor, 12);
  addText(product, 16);
  PutLe32(bytes.data(), 36);
  // Must come after both texts, when the total size is final.
  PutLe32(bytes.data() + 4, static_cast<uint32_t>(bytes.size()));
  bytes[8] = 5;
  PutLe32(bytes.data() + 28, busType);
  return bytes;
}

Disc DataDisc(uint32_t sectors) {
  Disc disc;
  // The lead-out starts right after the last sector, so its start equals the sector count. At
  // least one sector is needed, since sectors - 1 below would wrap for 0.
  disc.toc = MakeToc(1, 1, {{0x04, 1, 0}, {0x04, 0xAA, sectors}});
  disc.lastBlock = sectors - 1;
  disc.lengthBytes = uint64_t{sectors} * kUserSize;
  return disc;
}

uint8_t SectorByte(uint32_t sector, uint32_t offset, bool raw) {
  // A sector opens with its own number, low byte first, so data from the wrong place is
  // recognisable: sector 0x0102 starts 02 01 00 00.
  if (offset < 4) return static_cast<uint8_t>(sector >> (8 * offset));
  // Unsigned arithmetic wraps, so the pattern is the same on every run. The raw constant changes
  // each byte from offset 4 on, so mixing up the two read modes shows.
  uint32_t x = sector * 2654435761u ^ (offset * 40503u) ^ (raw ? 0x5A5A5A5Au : 0u);
  return static_cast<uint8_t>((x >> 13) ^ x);
}

std::vector<uint8_t> SectorBytes(uint32_t first, uint32_t count, bool raw) {
  uint32_t size = raw ? kRawSize : kUserSize;
  std::vector<uint8_t> bytes(size_t{count} * size);
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t k = 0; k < size; ++k) bytes[size_t{i} * size + k] = SectorByte(first + i, k, raw);
  }
  return bytes;
}

Machine::Machine() {
  platform::SetDeviceOpenerForTesting(
      [this, log = m_commands, live = m_liveHandles](int number, std::unique_ptr<platform::IDeviceHandle>* out) {
        // Counted before any check, so OpenCount includes the attempts that fail.
        int attempt = ++m_openCounts[number];
        auto error = m_openErrors.find(number);
        if (error != m_openErrors.end()) return error->second;
        auto failFrom = m_failFromAttempt.find(number);
        // With FailOpensFrom(0, 2) the first open of device 0 goes through and each later one
        // fails.
        if (failFrom != m_failFromAttempt.end() && attempt >= failFrom->second) return 2;
        auto disc = m_discs.find(number);
        if (disc == m_discs.end()) return 2;  // file not found, as for a missing device
        *out = std::make_unique<Handle>(number, disc->second, log, live);
        return 0;
      });
  platform::SetLogicalDrivesForTesting({});
}

Machine::~Machine() {
  EngineObjects::DeviceList().Clear();
  // The opener captured this machine's address, so it has to be removed before the members are
  // destroyed.
  platform::SetDeviceOpenerForTesting({});
  platform::ResetLogicalDrivesForTesting();
}

// The returned reference is to the Disc that handles read, so a change shows at the next command.
// Adding the same number again affects later opens only; handles already open keep the earlier
// disc.
Disc& Machine::AddDrive(int number, Disc disc) {
  auto shared = std::make_shared<Disc>(std::move(disc));
  m_discs[number] = shared;
  return *shared;
}

void Machine::SetLogicalDrives(std::vector<platform::LogicalDrive> drives) {
  platform::SetLogicalDrivesForTesting(std::move(drives));
}

std::vector<Command> Machine::CommandsWithOpcode(uint8_t opcode) const {
  std::vector<Command> found;
  for (const Command& c : *m_commands) {
    if (!c.cdb.empty() && c.cdb[0] == opcode) found.push_back(c);
  }
  return found;
}

int Machine::OpenCount(int number) const {
  auto found = m_openCounts.find(number);
  return found == m_openCounts.end() ? 0 : found->second;
}

}  // namespace scripted
