/*
 * Exercises KRawFileTypeBase through a small derived recogniser: text copying, size limits, scan
 * state, the cut on reported sizes, and release. Probe creates the recogniser, lends it a counter
 * and a flag to write to, and releases it at the end. The table-driven tests make a new Probe for
 * each row, so no state passes between rows. RecordingSink keeps what was reported, for the checks
 * that follow.
 */
#include "Base/KRawFileTypeBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Base/RawTypeSlots.h"

namespace {

// Collects what a recogniser reports, as the host's found-file list does.
class RecordingSink final : public IRawFoundFileSink {
 public:
  // Stores a copy, so the checks do not depend on how long the caller's record lives.
  void AddFoundFile(const RawFoundFile* file) noexcept override { files.push_back(*file); }
  std::vector<RawFoundFile> files;
};

// A streaming recogniser in miniature: it opens a file at the block's first sector,
// counts the block and reports what it counted.
class KProbeFileType final : public KRawFileTypeBase {
 public:
  KProbeFileType(RawFileTypeIndex index, int* initiates, bool* destroyed)
      : KRawFileTypeBase(index), m_pInitiates(initiates), m_pDestroyed(destroyed) {}

  int32_t Initiate() noexcept override {
    // Counts the call, then lets the base do its reset. A virtual call made while the base is
    // being constructed would not arrive here, so only calls on the finished object count.
    ++*m_pInitiates;
    return KRawFileTypeBase::Initiate();
  }
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override {
    // Only the block that opens the file sets the start sector; later blocks just add to the
    // total.
    if (!IsInFile()) OpenFile(block->firstSector);
    AddAccumulated(int64_t{block->sectorCount} * block->sectorSize);
    // Reports the running total after every block, so the sink gets one entry per block, not one
    // per file.
    ReportFile(sink, GetStartSector(), GetAccumulated());
    return 0;
  }
  // Reports any start and size without a scan, so negative and huge sizes can be tried directly.
  void Report(IRawFoundFileSink* sink, uint64_t start, int64_t size) { ReportFile(sink, start, size); }

 private:
  // Being private, this rules out a plain delete from outside; the object has to go through
  // Release.
  ~KProbeFileType() override { *m_pDestroyed = true; }

  int* m_pInitiates;
  bool* m_pDestroyed;
};

// Owns a probe for one test, releasing it through its slot at the end.
struct Probe {
  explicit Probe(RawFileTypeIndex index) : type(new KProbeFileType(index, &initiates, &destroyed)) {}
  // A test may have released the object itself; the flag prevents a second release.
  ~Probe() {
    if (!destroyed) type->Release();
  }
  // These two are declared before type because members are initialised in order: the recogniser is
  // given their addresses, and later initialisers would overwrite anything it wrote during
  // construction.
  int initiates = 0;
  bool destroyed = false;
  KProbeFileType* type;
};

constexpr uint8_t kUntouched = 0xCC;

// A size of n writes n - 1 bytes: text first, then zeros. Size 260 gives 15 letters and 244 zeros;
// size 4 gives "TIF" with no terminator; size 17 is the first to leave a zero after the full text.
// Sizes of 1 or less write nothing.
TEST(KRawFileTypeBase, CopiesDescriptionAndExtensionBounded) {
  const struct {
    RawFileTypeIndex index;
    bool extension;
    int32_t size;
    std::string expected;  // the bytes written, zeros included
  } cases[] = {
      {kRawTypeTIFF, false, 260, std::string("TIFF Image File") + std::string(259 - 15, '\0')},
      {kRawTypeTIFF, false, 4, "TIF"},
      {kRawTypeTIFF, false, 16, "TIFF Image File"},
      {kRawTypeTIFF, false, 17, std::string("TIFF Image File") + '\0'},
      {kRawTypeTIFF, false, 1, ""},
      {kRawTypeTIFF, false, 0, ""},
      {kRawTypeTIFF, false, -5, ""},
      {kRawTypeJPGCamera, false, 260, std::string("JPEG Camera file") + std::string(259 - 16, '\0')},
      {kRawTypeDOCX, true, 260, std::string("docx") + std::string(255, '\0')},
      {kRawTypeDOCX, true, 3, "do"},
  };
  for (const auto& c : cases) {
    Probe probe(c.index);
    std::vector<char> buffer(300, static_cast<char>(kUntouched));
    if (c.extension) {
      probe.type->GetExtension(buffer.data(), c.size);
    } else {
      probe.type->GetDescription(buffer.data(), c.size);
    }
    const std::string what = std::to_string(c.index) + " size " + std::to_string(c.size);
    // Built with an explicit length because the expected bytes contain zeros, which would end a C
    // string comparison early.
    EXPECT_EQ(std::string(buffer.data(), c.expected.size()), c.expected) << what;
    // The buffer's last byte and everything after the written bytes stay as they were.
    for (size_t i = c.expected.size(); i < buffer.size(); ++i) {
      ASSERT_EQ(static_cast<uint8_t>(buffer[i]), kUntouched) << what << " byte " << i;
    }
  }
  Probe probe(kRawTypeTIFF);
  // Nothing is asserted here: null buffers only have to be survived.
  probe.type->GetDescription(nullptr, 260);
  probe.type->GetExtension(nullptr, 260);
}

TEST(KRawFileTypeBase, SizeLimitsFollowTheTypesRule) {
  // No expected limit is negative, so -1 left in place shows that the call did not write.
  const RawSizeLimits kUnset = {-1, -1};
  // 10 MiB to 32 MiB; the Casio maximum below is 20 MiB.
  const RawSizeLimits kCamera = {0xA00000, 0x2000000};
  const RawSizeLimits kCasio = {0xA00000, 0x1400000};
  // For a type with limits, flags must be 0, the size exactly 16 and the pointer non-null, or the
  // result is 1627 and nothing is written. The last row breaks all three conditions and still
  // expects 0, as a type without limits is not held to them.
  const struct {
    RawFileTypeIndex index;
    int32_t flags;
    int32_t size;
    bool nullOut;
    int32_t result;
    RawSizeLimits expected;
  } cases[] = {
      {kRawTypeTIFF, 0, 16, false, 0, kCamera},
      {kRawTypeTIFF, 0, 8, false, 1627, kUnset},
      {kRawTypeTIFF, 1, 16, false, 1627, kUnset},
      {kRawTypeTIFF, 0, 16, true, 1627, kUnset},
      {kRawTypeXCF, 0, 16, false, 0, kCamera},
      {kRawTypeOrf, 0, 16, false, 0, kCamera},
      {kRawTypeCAM, 0, 16, false, 0, kCasio},
      {kRawTypeCAM, 0, 17, false, 1627, kUnset},
      // The Canon CRW type keeps a camera maximum but gives no limits.
      {kRawTypeCRW, 0, 16, false, 0, kUnset},
      {kRawTypeZIP, 0, 16, false, 0, kUnset},
      {kRawTypeZIP, 3, 2, true, 0, kUnset},
  };
  for (const auto& c : cases) {
    Probe probe(c.index);
    RawSizeLimits limits = kUnset;
    EXPECT_EQ(probe.type->GetSizeLimits(c.flags, c.nullOut ? nullptr : &limits, c.size), c.result) << c.index;
    EXPECT_EQ(limits.minimum, c.expected.minimum) << c.index;
    EXPECT_EQ(limits.maximum, c.expected.maximum) << c.index;
  }
}

TEST(KRawFileTypeBase, ScanStateLastsAcrossBlocksUntilBeginOrEndScan) {
  Probe probe(kRawTypeGIF);
  EXPECT_EQ(probe.type->GetMaxFileSize(), 0x40000);  // as Initiate leaves it
  EXPECT_FALSE(probe.type->IsInFile());

  RecordingSink sink;
  RawScanBlock block = {100, nullptr, 16, 2048, nullptr};
  probe.type->ScanThisFileType(&block, &sink);
  // Continues where the first block ended, 100 + 16. The file keeps its start at 100 while its
  // size grows to 65536.
  block.firstSector = 116;
  probe.type->ScanThisFileType(&block, &sink);
  ASSERT_EQ(sink.files.size(), 2u);
  EXPECT_EQ(sink.files[1].startSector, 100u);
  EXPECT_EQ(sink.files[1].size, 2 * 16 * 2048);

  EXPECT_EQ(probe.type->SetMaxFileSize(1000), 1000);
  EXPECT_EQ(probe.type->GetMaxFileSize(), 1000);
  // The total is now 3 x 32768 = 98304, so the new maximum cuts the report to 1000.
  probe.type->ScanThisFileType(&block, &sink);
  EXPECT_EQ(sink.files.back().size, 1000);

  // Both slots must reset alike. Each round first sets an odd maximum and scans a block, so that
  // there is state to clear.
  for (auto slot : {&IRawFileType::BeginScan, &IRawFileType::EndScan}) {
    probe.initiates = 0;
    probe.type->SetMaxFileSize(5);
    probe.type->ScanThisFileType(&block, &sink);
    EXPECT_EQ((probe.type->*slot)(), 1);
    EXPECT_EQ(probe.initiates, 1);  // through the object's own Initiate
    EXPECT_EQ(probe.type->GetMaxFileSize(), 0x40000);
    EXPECT_FALSE(probe.type->IsInFile());
    EXPECT_EQ(probe.type->GetAccumulated(), 0);
    EXPECT_EQ(probe.type->GetStartSector(), 0u);
  }
  EXPECT_EQ(probe.type->Reserved7(42), 0);
  EXPECT_EQ(probe.type->Reserved9(42), 0);
}

TEST(KRawFileTypeBase, ReportsSizesCutAtTheMaximum) {
  const int64_t kHuge = int64_t{1} << 40;
  // The maximum itself is allowed: 0x3200000 passes unchanged, and one byte more is cut back to
  // it.
  const struct {
    RawFileTypeIndex index;
    int64_t size;
    int64_t reported;
  } cases[] = {
      {kRawTypeBMP, 100, 100},
      {kRawTypeBMP, 0x3200000, 0x3200000},
      {kRawTypeBMP, 0x3200001, 0x3200000},
      {kRawTypeBMP, 0, 0},
      {kRawTypeBMP, -7, -7},  // signed: a negative size is below every maximum
      {kRawTypeZIP, kHuge, 0x7FFFFFFF},
      // A type without a default maximum reports sizes as they are.
      {kRawTypeWord, kHuge, kHuge},
  };
  for (const auto& c : cases) {
    Probe probe(c.index);
    RecordingSink sink;
    probe.type->Report(&sink, 77, c.size);
    ASSERT_EQ(sink.files.size(), 1u);
    EXPECT_EQ(sink.files[0].startSector, 77u);
    EXPECT_EQ(sink.files[0].size, c.reported) << c.index << " " << c.size;
  }
}

TEST(KRawFileTypeBase, ReleaseDestroysTheObject) {
  Probe probe(kRawTypePNG);
  // Releases early on purpose; the flag set by the destructor then keeps Probe from releasing
  // again.
  probe.type->Release();
  EXPECT_TRUE(probe.destroyed);
}

TEST(KRawFileTypeBase, AnIndexOutsideTheTableGivesEmptyTextsAndNoLimits) {
  // The description still fills size - 1 = 7 bytes, all zeros. The limits call succeeds but leaves
  // the minimum at 1, and the largest int64_t as maximum means no size is cut.
  Probe probe(static_cast<RawFileTypeIndex>(63));
  char buffer[8];
  std::memset(buffer, 'x', sizeof(buffer));
  probe.type->GetDescription(buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer, 7), std::string(7, '\0'));
  RawSizeLimits limits = {1, 2};
  EXPECT_EQ(probe.type->GetSizeLimits(0, &limits, 16), 0);
  EXPECT_EQ(limits.minimum, 1);
  EXPECT_EQ(probe.type->GetMaxFileSize(), std::numeric_limits<int64_t>::max());
}

}  // namespace
