// The bytes of zeros a file was given: each refused sector counts once, however often
// the file's reads met it (a read that meets sectors refused earlier in the job is told
// of them again), and never more than the file holds.
#include <QtTest>
#include <vector>

#include "ui/Save/UnreadableSectorTally.h"

namespace {

struct Report {
  u64 first;
  u32 count;
};

struct Case {
  const char* name;
  std::vector<Report> reports;
  u32 sectorBytes;
  u64 fileSize;
  u64 bytes;
};

constexpr u64 kLarge = u64{1} << 40;

const Case kCases[] = {
    {"nothing refused", {}, 2048, kLarge, 0},
    {"one run", {{100, 4}}, 2048, kLarge, 4 * 2048},
    {"the same run twice", {{100, 4}, {100, 4}}, 2048, kLarge, 4 * 2048},
    {"a run inside one counted", {{100, 8}, {102, 2}}, 2048, kLarge, 8 * 2048},
    {"overlapping runs", {{100, 4}, {102, 4}}, 2048, kLarge, 6 * 2048},
    {"touching runs", {{100, 4}, {104, 4}}, 2048, kLarge, 8 * 2048},
    {"a run over two counted", {{100, 2}, {110, 2}, {98, 20}}, 2048, kLarge, 20 * 2048},
    {"sector by sector", {{7, 1}, {8, 1}, {7, 1}, {9, 1}}, 2048, kLarge, 3 * 2048},
    {"raw audio sectors", {{0, 3}}, 2352, kLarge, 3 * 2352},
    {"more than the file holds", {{100, 4}}, 2048, 5000, 5000},
    {"an empty run", {{100, 0}}, 2048, kLarge, 0},
    {"at the last sector numbers", {{~u64{0} - 2, 4}}, 2048, kLarge, 2 * 2048},
};

}  // namespace

class UnreadableSectorTallyTest : public QObject {
  Q_OBJECT

 private slots:
  void eachRefusedSectorCountsOnce() {
    for (const Case& c : kCases) {
      UnreadableSectorTally tally;
      for (const Report& report : c.reports) tally.Add(report.first, report.count, c.sectorBytes);
      QVERIFY2(tally.Bytes(c.fileSize) == c.bytes,
               qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name)).arg(tally.Bytes(c.fileSize))));
    }
  }

  void clearStartsAFileAfresh() {
    UnreadableSectorTally tally;
    tally.Add(100, 4, 2048);
    tally.Clear();
    QCOMPARE(tally.Bytes(kLarge), u64{0});
    tally.Add(100, 4, 2048);
    QCOMPARE(tally.Bytes(kLarge), u64{4 * 2048});
  }
};

QTEST_MAIN(UnreadableSectorTallyTest)
#include "UnreadableSectorTallyTest.moc"
