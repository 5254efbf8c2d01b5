// The bytes of zeros a file was given: each of its bytes counts once, however often the
// file's reads met it (a read that meets sectors refused earlier in the job is told of
// them again), and never more than the file holds.
#include <QtTest>
#include <vector>

#include "ui/Save/FileZerosTally.h"

namespace {

struct Report {
  u64 offset;
  u64 length;
};

struct Case {
  const char* name;
  std::vector<Report> reports;
  u64 fileSize;
  u64 bytes;
};

constexpr u64 kLarge = u64{1} << 40;

const Case kCases[] = {
    {"nothing", {}, kLarge, 0},
    {"one span", {{4096, 8192}}, kLarge, 8192},
    {"the same span twice", {{4096, 8192}, {4096, 8192}}, kLarge, 8192},
    {"a span inside one counted", {{0, 16384}, {4096, 4096}}, kLarge, 16384},
    {"overlapping spans", {{0, 8192}, {4096, 8192}}, kLarge, 12288},
    {"touching spans", {{0, 8192}, {8192, 8192}}, kLarge, 16384},
    {"a span over two counted", {{0, 10}, {100, 10}, {0, 200}}, kLarge, 200},
    {"a file's last 77 bytes", {{40 * 2048, 77}}, 40 * 2048 + 77, 77},
    {"past the file's end", {{4000, 2048}}, 5000, 1000},
    {"an empty span", {{100, 0}}, kLarge, 0},
    {"at the end of the numbers", {{~u64{0} - 2, 4}}, ~u64{0}, 2},
};

}  // namespace

class FileZerosTallyTest : public QObject {
  Q_OBJECT

 private slots:
  void eachByteCountsOnce() {
    for (const Case& c : kCases) {
      FileZerosTally tally;
      for (const Report& report : c.reports) tally.Add(report.offset, report.length);
      QVERIFY2(tally.Bytes(c.fileSize) == c.bytes,
               qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name)).arg(tally.Bytes(c.fileSize))));
    }
  }

  void clearStartsAFileAfresh() {
    FileZerosTally tally;
    tally.Add(100, 4096);
    tally.Clear();
    QCOMPARE(tally.Bytes(kLarge), u64{0});
    tally.Add(100, 4096);
    QCOMPARE(tally.Bytes(kLarge), u64{4096});
  }
};

QTEST_MAIN(FileZerosTallyTest)
#include "FileZerosTallyTest.moc"
