// Tool-made samples of every engine type laid at sector starts of one medium, scanned by
// all 24 engine types together as a Deep Scan would, in blocks of several sizes so that
// files also run from one scan call into the next.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "Ostrel/Engines/EngineHarness.h"
#include "Ostrel/Engines/EngineTypes.h"

namespace enginetest {
namespace {

enum class Size {
  Whole,     // the sample's length: the file ends exactly where the sample does
  Given,     // the value in the row
  Estimate,  // the compound-document estimate in the row, which covers the whole file
};

struct SampleRow {
  const char* file;
  std::optional<EngineType> type;  // none: no type reports it
  Size rule;
  int64_t size;
};

// Compound-document estimates worked by tests/fixtures/compound_estimate.py; strip ends
// read with tiffdump from the samples.
const SampleRow kRows[] = {
    {"single_strip.tif", kTIFF, Size::Whole, 0},  // the directory follows the strip
    {"single_strip_be.tif", kTIFF, Size::Whole, 0},
    {"retagged.tif", kTIFF, Size::Whole, 0},
    {"multi_strip.tif", kTIFF, Size::Given, 0},
    {"nikon.nef", kNEF, Size::Given, 0},
    {"pentax.pef", kPEF, Size::Given, 0},
    {"pentax_nikon.pef", kPEF, Size::Given, 0},
    {"sony.srf", kSRF, Size::Given, 0},
    {"kodak.dcr", kDCR, Size::Given, 0},
    {"canon.cr2", kCR2, Size::Given, 0},
    {"canon_nikon_text.cr2", kCR2, Size::Given, 0},
    {"olympus.orf", kORF, Size::Given, 304 + 1200},
    {"note.doc", kWord, Size::Estimate, 16896},
    {"sheet.xls", kExcel, Size::Estimate, 9216},
    {"slides.ppt.gz", kPowerPoint, Size::Estimate, 458752},
    {"drawing.vsd", kVisio, Size::Estimate, 10240},
    {"plan.mpp", kProject, Size::Estimate, 6656},
    {"leaflet.pub", kPublisher, Size::Estimate, 9216},
    {"unknown.ole", std::nullopt, Size::Given, 0},
    {"tone.wma", kWMA, Size::Whole, 0},
    {"clip.wmv", kWMV, Size::Whole, 0},
    {"silent.asf", kWMV, Size::Whole, 0},
    {"commands.asf", kASF, Size::Whole, 0},
    {"report.docx", kDOCX, Size::Whole, 0},
    {"table.xlsx", kXLSX, Size::Whole, 0},
    {"deck.pptx", kPPTX, Size::Whole, 0},
    {"picture_report.docx", kDOCX, Size::Whole, 0},
    {"unnamed_parts.docx", std::nullopt, Size::Given, 0},
    {"plain_flags.docx", std::nullopt, Size::Given, 0},
    {"lo_note.docx", std::nullopt, Size::Given, 0},
    {"lo_sheet.xlsx", std::nullopt, Size::Given, 0},
    {"lo_slides.pptx", std::nullopt, Size::Given, 0},
    {"letter.odt", kODT, Size::Whole, 0},
    {"letter_template.ott", kODT, Size::Whole, 0},
    {"picture_letter.odt", kODT, Size::Whole, 0},
    {"budget.ods", kODS, Size::Whole, 0},
    {"talk.odp", kODP, Size::Whole, 0},
    {"sketch.odg", kODG, Size::Whole, 0},
    {"contacts.odb", kODB, Size::Whole, 0},
    {"descriptor.odt", std::nullopt, Size::Given, 0},
    {"newer_base.odb", std::nullopt, Size::Given, 0},
    {"lo_note.odt", std::nullopt, Size::Given, 0},
    {"lo_sheet.ods", std::nullopt, Size::Given, 0},
    {"lo_slides.odp", std::nullopt, Size::Given, 0},
};

struct Laid {
  const SampleRow* row;
  std::vector<uint8_t> bytes;
  uint64_t sector;
};

// Every sample after a gap of filler sectors whose length varies, so that samples fall
// at every position within blocks of the sizes tested.
struct SampleMedium {
  SampleMedium() : medium(1) {
    std::vector<uint64_t> starts;
    uint64_t at = 1;
    for (const SampleRow& row : kRows) {
      laid.push_back({&row, Sample(row.file), 0});
      at += laid.size() % 3;
      starts.push_back(at);
      at += Medium::SectorsFor(laid.back().bytes.size()) + 1;
    }
    medium = Medium(at + 1);
    for (size_t i = 0; i < laid.size(); ++i) laid[i].sector = medium.Place(starts[i], laid[i].bytes);
  }
  Medium medium;
  std::vector<Laid> laid;
};

class EngineSamples : public ::testing::TestWithParam<int32_t> {};

TEST_P(EngineSamples, EveryTypeReportsExactlyItsOwnSamplesWithTheirSizes) {
  SampleMedium samples;
  for (const Laid& laid : samples.laid) ASSERT_FALSE(laid.bytes.empty()) << laid.row->file;

  std::map<EngineType, std::vector<Found>> expected;
  for (const Laid& laid : samples.laid) {
    if (!laid.row->type) continue;
    const int64_t size = laid.row->rule == Size::Whole ? static_cast<int64_t>(laid.bytes.size()) : laid.row->size;
    expected[*laid.row->type].push_back({laid.sector, size});
  }

  EngineTypes types;
  const ScanResult result = DeepScan(types.All(), samples.medium, GetParam());
  for (size_t t = 0; t < kEngineTypeCount; ++t) {
    const EngineType type = static_cast<EngineType>(t);
    EXPECT_EQ(result.perType[t], expected[type]) << EngineTypes::Name(type);
  }

  // What a found file's size covers is the sample itself, byte for byte.
  for (const Laid& laid : samples.laid) {
    if (!laid.row->type || (laid.row->rule == Size::Given && laid.row->size == 0)) continue;
    const int64_t size = laid.row->rule == Size::Whole ? static_cast<int64_t>(laid.bytes.size()) : laid.row->size;
    if (laid.row->rule == Size::Estimate) {
      EXPECT_GE(size, static_cast<int64_t>(laid.bytes.size())) << laid.row->file;
    }
    const uint64_t compared = std::min<uint64_t>(static_cast<uint64_t>(size), laid.bytes.size());
    const std::vector<uint8_t> recovered = samples.medium.Bytes(laid.sector, compared);
    EXPECT_TRUE(std::equal(recovered.begin(), recovered.end(), laid.bytes.begin())) << laid.row->file;
  }
}

// 16 sectors is what the Deep Scan reader hands over on optical drives; 1 and 5 make
// most samples run from one call into the next.
INSTANTIATE_TEST_SUITE_P(BlockSizes, EngineSamples, ::testing::Values(16, 1, 5),
                         [](const auto& info) { return "Blocks" + std::to_string(info.param); });

}  // namespace
}  // namespace enginetest
