// A scripted optical drive for the device tests: an IDeviceHandle that answers the MMC
// commands the engine sends from a small description of a disc, and records every
// command block it receives. ScriptedMachine installs a set of such drives as the
// platform's device opener (and, when asked, as the logical drives).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Device/DeviceHandle.h"
#include "platform/LogicalDrives.h"

namespace scripted {

struct TocTrack {
  uint8_t control = 0x04;  // 0x04 data, 0 audio
  uint8_t number = 1;      // 0xAA for the lead-out
  uint32_t start = 0;
};

// The bytes of a READ TOC reply with the given descriptors and a data length that
// covers exactly them.
std::vector<uint8_t> MakeToc(uint8_t firstTrack, uint8_t lastTrack, const std::vector<TocTrack>& tracks);

// A storage device descriptor; a null text gets offset 0.
std::vector<uint8_t> MakeDescriptor(const char* vendor, const char* product, uint32_t busType);

struct Disc {
  // Sector contents come from SectorByte; a read touching a bad sector transfers the
  // sectors before it, garbage after, and reports a medium error in the sense bytes.
  std::set<uint32_t> badSectors;
  std::optional<std::vector<uint8_t>> toc;    // nullopt: READ TOC is refused
  std::optional<uint32_t> lastBlock;          // nullopt: READ CAPACITY reports no medium
  std::optional<uint64_t> lengthBytes;        // nullopt: the length query fails
  bool scsiAddressAnswers = true;
  platform::ScsiAddress scsiAddress{8, 1, 2, 3, 4};
  std::optional<platform::DiskGeometry> driveGeometry;  // nullopt: the query fails
  std::map<uint32_t, uint32_t> trackSizes;    // READ TRACK INFORMATION by track number
  std::vector<uint8_t> descriptor = MakeDescriptor("VENDOR", "PRODUCT", 1);
  int descriptorError = 0;
  int closeResult = 0;
  bool refuseAllCommands = false;             // PassThrough itself fails
};

// A readable one-track data disc of the given size: TOC with track 1 and the lead-out,
// READ CAPACITY and the length query answering, the drive-geometry query failing.
Disc DataDisc(uint32_t sectors);

// The byte at offset of a sector as the scripted drive returns it (user data for
// READ(10), the whole raw sector for READ CD).
uint8_t SectorByte(uint32_t sector, uint32_t offset, bool raw);
std::vector<uint8_t> SectorBytes(uint32_t first, uint32_t count, bool raw);

struct Command {
  std::vector<uint8_t> cdb;
  platform::DataDirection direction;
  uint32_t dataLength;
  uint32_t timeoutSeconds;
  uint8_t senseLength;
  uint8_t pathId, targetId, lun;
  int device;
};

// Installs itself as the device opener for its lifetime; on destruction it empties the
// engine's device list (whose volumes hold its drives) and restores the platform.
class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Device number n answers from disc; OpenError makes opening n fail instead.
  Disc& AddDrive(int number, Disc disc = Disc{});
  void SetOpenError(int number, int error) { m_openErrors[number] = error; }
  // Opening n fails from the given open attempt on (1 = the first).
  void FailOpensFrom(int number, int attempt) { m_failFromAttempt[number] = attempt; }
  void SetLogicalDrives(std::vector<platform::LogicalDrive> drives);

  std::vector<Command>& Commands() { return *m_commands; }
  std::vector<Command> CommandsWithOpcode(uint8_t opcode) const;
  int OpenCount(int number) const;
  int LiveHandles() const { return *m_liveHandles; }

 private:
  std::map<int, std::shared_ptr<Disc>> m_discs;
  std::map<int, int> m_openErrors;
  std::map<int, int> m_failFromAttempt;
  std::map<int, int> m_openCounts;
  std::shared_ptr<std::vector<Command>> m_commands = std::make_shared<std::vector<Command>>();
  std::shared_ptr<int> m_liveHandles = std::make_shared<int>(0);
};

}  // namespace scripted
