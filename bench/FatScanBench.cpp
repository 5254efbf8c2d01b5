// Figures of the FAT reader's Full Scan on large media: the sector sieve, End_ScanFS
// and the listing over 100,000 directory-like sectors, and the three steps whose
// plain reading grows with the square of the medium (the search for the candidates
// a "." sector fits, the exchange sort of the candidates, the table's cross-link and
// loop check), each next to that plain reading on smaller inputs.
//
//   fat_scan_bench [directory sectors]      (default 100000)
//
// The media are made up sector by sector in memory. End_ScanFS writes two trace
// lines per candidate it drops; standard error goes to /dev/null while timing.
// Figures are meant from an optimised build (-DCMAKE_BUILD_TYPE=Release).
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Kernel/Fat/FatCandidateList.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/Fat/KFatTable.h"
#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/support/FakeVolumeBase.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr u32 kSector = 2048;
constexpr u32 kChunk = 16;
constexpr u64 kDataStart = 1000;
constexpr u16 kDate = (40 << 9) | (6 << 5) | 15;
constexpr u16 kTime = (12 << 11) | (30 << 5) | 5;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void Put16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void Put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

void Entry(u8* e, const char* name11, u8 attributes, u32 cluster, u32 size) {
  std::memcpy(e, name11, 11);
  e[11] = attributes;
  Put16(e + 14, kTime);
  Put16(e + 16, kDate);
  Put16(e + 20, static_cast<u16>(cluster >> 16));
  Put16(e + 22, kTime);
  Put16(e + 24, kDate);
  Put16(e + 26, static_cast<u16>(cluster));
  Put32(e + 28, size);
}

// A medium whose sectors are made when read. In the directory area, every fourth
// sector opens a directory ("." and ".." first) of one FAT32 file system with one
// sector per cluster and data from sector 1000; the others continue one. With
// scattered set, every directory sector is a "." sector naming cluster 2, which
// puts the data area of every cluster size at the sector itself: no two fit, and
// each makes eight candidates.
class MadeUpVolume : public testsupport::FakeVolumeBase {
 public:
  MadeUpVolume(u64 directorySectors, bool scattered)
      : FakeVolumeBase("", "Bench"),
        m_nDirectories(directorySectors),
        m_bScattered(scattered),
        m_nTotal(kDataStart + directorySectors * 3) {}

  void Fill(u64 sector, u8* out) const {
    std::memset(out, 0, kSector);
    if (sector < kDataStart || sector >= kDataStart + m_nDirectories) return;
    const u64 i = sector - kDataStart;
    const u32 cluster = static_cast<u32>(i + 2);
    const u32 fileCluster = static_cast<u32>(m_nDirectories + 2 + i);
    if (m_bScattered) {
      Entry(out, ".          ", 0x10, 2, 0);
      Entry(out + 32, "..         ", 0x10, 0, 0);
      Entry(out + 64, "FILE    TXT", 0x20, fileCluster, 100);
      return;
    }
    int at = 0;
    if (i % 4 == 0) {
      Entry(out, ".          ", 0x10, cluster, 0);
      Entry(out + 32, "..         ", 0x10, i % 16 == 0 ? 0 : cluster - 4, 0);
      at = 2;
    }
    for (int k = 0; k < 4; ++k) Entry(out + 32 * (at + k), "FILE    TXT", 0x20, fileCluster, 1000);
  }

  int ReadSectors(u64 first, void* buffer, u32 count) noexcept override {
    if (first >= m_nTotal || count > m_nTotal - first) return 1627;
    for (u32 i = 0; i < count; ++i) Fill(first + i, static_cast<u8*>(buffer) + u64{i} * kSector);
    return 0;
  }
  u64 SectorCount() const override { return m_nTotal; }

 private:
  u64 m_nDirectories;
  bool m_bScattered;
  u64 m_nTotal;
};

void FullScan(const char* title, u64 directories, bool scattered) {
  MadeUpVolume volume(directories, scattered);
  KFatFileSystem reader;
  reader.SetVolume(&volume);
  const std::vector<IFileSystem*> readers{&reader};
  std::vector<u8> chunk(kChunk * kSector);
  kernel::BeginSectorPass(&volume, readers);
  auto start = Clock::now();
  const ScanStats stats = kernel::RunSectorPass(&volume, readers, volume.SectorCount(), kChunk, chunk.data(), nullptr).stats;
  const double sieve = Seconds(start);
  const size_t before = reader.GetCandidates().size();
  start = Clock::now();
  kernel::EndSectorPass(readers, nullptr);
  const double end = Seconds(start);
  start = Clock::now();
  const int listed = reader.BuildFileList(0);
  const double list = Seconds(start);
  std::printf("%s: %" PRIu64 " sectors (%u \".\", %u directory-like)\n", title, volume.SectorCount(),
              stats.counts[1], stats.counts[2]);
  std::printf("  sieve      %8.3f s   %zu candidates\n", sieve, before);
  std::printf("  End_ScanFS %8.3f s   %zu kept\n", end, reader.GetCandidates().size());
  std::printf("  listing    %8.3f s   result %d, %d nodes\n", list, listed, reader.GetNodeTable().GetCount());
}

// The search of a plain reading: every "." sector looks through the whole list.
double LinearCandidateSearch(u32 dots) {
  struct Candidate {
    u64 dataStart;
    u32 spc;
    u32 dots;
  };
  std::vector<Candidate> list;
  const auto start = Clock::now();
  for (u32 i = 0; i < dots; ++i) {
    const u32 sector = 1000 + i;
    const u32 cluster = 2;
    bool matched = false;
    for (u32 spc = 1; spc <= 128; spc *= 2) {
      const i64 d = static_cast<i64>(sector) - static_cast<i64>(u64{spc} * (cluster - 2u));
      if (d < 0) continue;
      for (Candidate& c : list) {
        if (c.dataStart == static_cast<u64>(d) && c.spc == spc) {
          ++c.dots;
          matched = true;
          break;
        }
      }
    }
    if (!matched) {
      for (u32 spc = 1; spc <= 128; spc *= 2) {
        const i64 d = static_cast<i64>(sector) - static_cast<i64>(u64{spc} * (cluster - 2u));
        if (d >= 0) list.push_back({static_cast<u64>(d), spc, 1});
      }
    }
  }
  return Seconds(start);
}

std::vector<fat::FatFsInfo> RandomCandidates(size_t n) {
  std::mt19937 random(2);
  std::vector<fat::FatFsInfo> list(n);
  for (size_t i = 0; i < n; ++i) {
    list[i].dotDirectoryCount = random() % 50;
    list[i].fileCount = random() % 1000;
    list[i].startSector = i;
  }
  return list;
}

double ExchangeSort(size_t n) {
  std::vector<fat::FatFsInfo> list = RandomCandidates(n);
  const auto start = Clock::now();
  for (size_t i = 0; i < list.size(); ++i) {
    for (size_t j = i + 1; j < list.size(); ++j) {
      if (list[j].dotDirectoryCount > list[i].dotDirectoryCount ||
          (list[j].fileCount > list[i].fileCount && list[j].dotDirectoryCount >= list[i].dotDirectoryCount)) {
        std::swap(list[i], list[j]);
      }
    }
  }
  return Seconds(start);
}

double IndexedSort(size_t n) {
  std::vector<fat::FatFsInfo> list = RandomCandidates(n);
  KProgressClient progress;
  const auto start = Clock::now();
  fat::OrderCandidates(&list, &progress);
  return Seconds(start);
}

// A FAT32 table holding one chain that runs from the last cluster back to cluster 2.
void BackwardsChain(KFatTable* table, u32 entries) {
  table->SetType(11);
  table->SetEntryCount(entries);
  u8* data = table->Allocate(u64{entries} * 4);
  Put32(data, 0x0FFFFFF8);
  Put32(data + 4, 0x0FFFFFFF);
  Put32(data + 8, 0x0FFFFFFF);
  for (u32 i = 3; i < entries; ++i) Put32(data + 4 * u64{i}, i - 1);
}

// The check as a plain walk from every cluster without a predecessor.
double LiteralChainCheck(u32 entries) {
  KFatTable table;
  BackwardsChain(&table, entries);
  std::vector<u32> predecessor(entries, 0);
  const auto start = Clock::now();
  for (u32 i = 2; i < entries; ++i) {
    if (predecessor[i] != 0) continue;
    for (u32 c = i, steps = 0; steps < entries; ++steps) {
      const u32 e = table.GetEntry(c);
      if (e == 0 || e > 0x0FFFFFF6) break;
      if (predecessor[e] == 0) predecessor[e] = c;
      c = e;
    }
  }
  return Seconds(start);
}

double ChainCheck(u32 entries, int* result) {
  KFatTable table;
  BackwardsChain(&table, entries);
  const auto start = Clock::now();
  *result = table.CheckChains();
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const u64 directories = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
  if (!std::freopen("/dev/null", "w", stderr)) return 1;

  FullScan("One file system", directories, false);
  FullScan("Scattered \".\" sectors", directories, true);

  std::printf("Candidate search for \".\" sectors that fit nothing (plain reading):\n");
  for (u32 n : {1000u, 2000u, 4000u}) std::printf("  %6u sectors %8.3f s\n", n, LinearCandidateSearch(n));

  std::printf("Ordering candidates:\n");
  for (size_t n : {2500u, 5000u, 10000u}) {
    std::printf("  %7zu  exchange sort %8.3f s   stable sort %8.4f s\n", n, ExchangeSort(n), IndexedSort(n));
  }
  std::printf("  %7u  stable sort %8.3f s\n", 800000u, IndexedSort(800000));

  std::printf("Cross-link and loop check, one chain running backwards:\n");
  for (u32 n : {5000u, 10000u, 20000u}) {
    int result = 0;
    const double fast = ChainCheck(n, &result);
    std::printf("  %9u entries  plain walk %8.3f s   check %8.5f s (%d)\n", n, LiteralChainCheck(n), fast, result);
  }
  int result = 0;
  const double big = ChainCheck(4u << 20, &result);
  std::printf("  %9u entries  check %8.3f s (%d)\n", 4u << 20, big, result);
  return 0;
}
