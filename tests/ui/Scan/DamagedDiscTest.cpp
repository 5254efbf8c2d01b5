// The windows over a damaged disc whose failed reads are slow, as a drive's retries
// make them: every job that reads the disc lets events through between two reads, so
// the longest time in which nothing is handled stays under one failed read plus one
// pump, over contiguous damage and over every other sector of the folders; a stop is
// heard at once; a wholly unreadable chunk costs three failed reads;
// and while a read waits on the drive the scanning window shows where the pass stands.
// The disc is an ISO made by genisoimage in an emulated drive with a ddrescue mapfile
// and ORVANE_FAILED_READ_MS, or, for the Full Scan, without a mapfile over an image file
// whose own reads fail on the damaged area, each failed read of the file as slow.
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <map>

#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Volume/CdVolume.h"
#include "Kernel/support/IdleReader.h"
#include "Kernel/support/IsoRootDirectory.h"
#include "platform/Device/Emulated/FailingImageReads.h"
#include "platform/Device/Emulated/ImageFile.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Dialogs/ProgressDlg.h"
#include "ui/Save/SavingFileDlg.h"
#include "ui/Scan/ScanningDeviceDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace fs = std::filesystem;
using uitest::FindNode;
using uitest::FindSector;
using Bytes = std::vector<u8>;

namespace {

constexpr u32 kSector = 2048;
constexpr int kFailedReadMs = 200;
constexpr int kPumpMs = 400;
// One failed read plus one pump, and room for a loaded machine.
constexpr qint64 kLongestQuietMs = kFailedReadMs + kPumpMs + 300;
constexpr u64 kBadSectors = 64;

// The longest time between two of its timer's ticks while it runs: how long the
// program handled no event.
class QuietTimeRecorder {
 public:
  QuietTimeRecorder() {
    m_Timer.setInterval(5);
    QObject::connect(&m_Timer, &QTimer::timeout, [this] {
      const qint64 now = m_Clock.elapsed();
      m_nLongest = std::max(m_nLongest, now - m_nLast);
      m_nLast = now;
    });
    m_Clock.start();
    m_Timer.start();
  }
  qint64 Longest() {
    m_Timer.stop();
    return std::max(m_nLongest, m_Clock.elapsed() - m_nLast);
  }

 private:
  QTimer m_Timer;
  QElapsedTimer m_Clock;
  qint64 m_nLast = 0;
  qint64 m_nLongest = 0;
};

// Answers Yes and notes when the question was asked.
class TimedYes : public uitest::MessageRecorder {
 public:
  TimedYes() : MessageRecorder(mb::kIdYes) {}
  int Show(QWidget* parent, const QString& text, const QString& caption, int type) override {
    if (!askedAt) askedAt = QDateTime::currentMSecsSinceEpoch();
    if (onAsk) onAsk();
    return MessageRecorder::Show(parent, text, caption, type);
  }
  qint64 askedAt = 0;
  std::function<void()> onAsk;
};

// Notes the drive's reads when the scans are finished, before the disc object
// finishes its own (which may read again).
class EndWatcher : public testsupport::IdleReader {
 public:
  std::function<void()> onEnd;
  int End_ScanFS() override {
    if (onEnd) onEnd();
    return 0;
  }
};

// The large file's damage in drive 0 while the object lives: sectors the mapfile beside
// the image marks unreadable, the drive taking kFailedReadMs over each failed command;
// or, inFile, the image file without a mapfile failing its reads there, each failed
// read of the file taking kFailedReadMs and the drive adding nothing.
class LargeFileDamage {
 public:
  LargeFileDamage(bool inFile, const fs::path& mapped, const fs::path& failing, testsupport::BadSectors bad)
      : m_Drive(0, (inFile ? failing : mapped).string()) {
    if (!inFile) return;
    testsupport::UnsetEnvironment("ORVANE_FAILED_READ_MS");
    m_pFailing = std::make_unique<testsupport::FailingImageReads>(failing, std::vector{bad}, kSector,
                                                                  std::chrono::milliseconds(kFailedReadMs));
  }
  ~LargeFileDamage() { testsupport::SetEnvironment("ORVANE_FAILED_READ_MS", std::to_string(kFailedReadMs)); }
  LargeFileDamage(const LargeFileDamage&) = delete;
  LargeFileDamage& operator=(const LargeFileDamage&) = delete;

  // The failed reads of the image file; none with a mapfile.
  u64 FailedFileReads() const { return m_pFailing ? m_pFailing->Failed() : 0; }

 private:
  uitest::EmulatedDrive m_Drive;
  std::unique_ptr<testsupport::FailingImageReads> m_pFailing;
};

// Notes the counts after each chunk the pass hands on, and which chunk it was.
class StatsSpy : public testsupport::IdleReader {
 public:
  ScanStats stats{};
  u64 lastChunk = 0;
  int ScanSectors(ScanStats* counts, u64 first, const u8*, u32) override {
    stats = *counts;
    lastChunk = first;
    return 0;
  }
};

// Every read of an image file while the object lives, none of them failed: onRead is
// told the first 2048-byte sector the drive reads from the file. A drive reads from the
// file the readable sectors a command asks for, so a command that fails on an unreadable
// sector past its first is seen as it begins to wait.
class ImageReadWatch {
 public:
  explicit ImageReadWatch(std::function<void(u64 sector)> onRead) {
    platform::emulated::SetImageReadFaultForTesting(
        [onRead = std::move(onRead)](const std::string&, uint64_t offset, size_t) {
          onRead(offset / kSector);
          return false;
        });
  }
  ~ImageReadWatch() { platform::emulated::SetImageReadFaultForTesting(nullptr); }
  ImageReadWatch(const ImageReadWatch&) = delete;
  ImageReadWatch& operator=(const ImageReadWatch&) = delete;
};

// The text each named label of a window showed when it last painted: what the screen
// shows while the thread waits in a read.
class PaintedLabels : public QObject {
 public:
  explicit PaintedLabels(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (!label->objectName().isEmpty()) label->installEventFilter(this);
    }
  }
  QString Of(const QString& name) const {
    const auto found = m_Painted.find(name);
    return found == m_Painted.end() ? QStringLiteral("<not painted>") : found->second;
  }
  // Called on every paint of a named label with its name and text.
  std::function<void(const QString& name, const QString& text)> onPaint;

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QString text = static_cast<QLabel*>(object)->text();
      m_Painted[object->objectName()] = text;
      if (onPaint) onPaint(object->objectName(), text);
    }
    return false;
  }

 private:
  std::map<QString, QString> m_Painted;
};

// The scanning window as a read of the pass began: the sector read, whether a failed
// read came before it, the counts of the chunks scanned so far and the last of them,
// and what each named label showed (and which had not painted what they say).
struct ReadSight {
  u64 sector;
  bool afterFailedRead;
  ScanStats stats;
  u64 lastChunk;
  std::map<QString, QString> painted;
  QString unpainted;
};

// What the window showed wrongly during the read: the sector being read, the counts of
// the chunks before it. Empty when nothing.
QString WrongFigures(const ReadSight& sight, u64 total) {
  QString wrong;
  auto expect = [&](const char* name, const QString& value) {
    const QString shown = sight.painted.count(name) ? sight.painted.at(name) : QString();
    if (shown != value) wrong += QStringLiteral("%1 '%2' not '%3'; ").arg(name, shown, value);
  };
  if (!sight.unpainted.isEmpty()) wrong += QStringLiteral("not painted: ") + sight.unpainted + QStringLiteral("; ");
  if (sight.lastChunk + 16 != sight.sector / 16 * 16) wrong += QStringLiteral("not the chunk after the last scanned; ");
  if (sight.stats.counts[kStatIsoRecords] == 0) wrong += QStringLiteral("nothing was found before; ");
  expect("positionText", QStringLiteral("%1/%2").arg(sight.sector).arg(total));
  expect("percentText", QString::asprintf("%.2f%%", double(sight.sector) / double(total) * 100.0));
  const u32 iso = sight.stats.counts[kStatIsoRecords], fat = sight.stats.counts[kStatFatFiles];
  const u32 udf = sight.stats.counts[kStatUdfEntries], raw = sight.stats.counts[kStatDeepScanHits];
  expect("isoCountText", QString::number(iso));
  expect("fatCountText", QString::number(fat));
  expect("udfCountText", QString::number(udf));
  expect("rawCountText", QString::number(raw));
  expect("totalCountText", QString::number(iso + fat + udf + raw));
  return wrong;
}

VolumeReadCounts ReadCounts() {
  auto* volume = dynamic_cast<KCdVolume*>(GetRecoveryContext().GetSelectedVolume());
  return volume ? volume->GetReadCounts() : VolumeReadCounts{};
}

}  // namespace

class DamagedDiscTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!testsupport::HaveTools({"genisoimage"})) UITEST_SKIP_WITHOUT_TOOLS("needs genisoimage");
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    // Twelve folders of letters, and a large file whose middle will be unreadable.
    const fs::path source = m_Work.path() / "source";
    for (int i = 0; i < 12; ++i) {
      const fs::path folder = source / ("Folder" + std::to_string(i));
      fs::create_directories(folder);
      testsupport::WriteWholeFile(folder / "letter.txt", "Letter " + std::to_string(i) + "\n");
    }
    m_Large = testsupport::PatternBytes(300 * kSector + 1000, 11);
    testsupport::WriteWholeFile(source / "large.bin", m_Large);
    const fs::path iso = m_Work.path() / "disc.iso";
    QCOMPARE(testsupport::RunCommand("genisoimage -quiet -R -J -V DAMAGED -o '" + iso.string() + "' '" +
                                     source.string() + "' >/dev/null 2>&1"),
             0);
    m_Image = testsupport::ReadWholeFile(iso);

    // One copy unreadable where the folders are recorded, one in the large file (from
    // a chunk boundary on, so four chunks of the Full Scan fail whole).
    const u64 rootDirectory = testsupport::IsoRootDirectorySector(iso);
    m_DirectoriesIso = m_Work.path() / "directories.iso";
    fs::copy_file(iso, m_DirectoriesIso);
    testsupport::WriteWholeFile(m_DirectoriesIso.string() + ".map",
                                testsupport::DdrescueMapText(m_Image.size(), {{rootDirectory, kBadSectors}}));
    // Marginal damage over the same folders: every other sector of the 64.
    m_MarginalIso = m_Work.path() / "marginal.iso";
    fs::copy_file(iso, m_MarginalIso);
    std::vector<testsupport::BadSectors> everyOther;
    for (u64 s = rootDirectory; s < rootDirectory + kBadSectors; s += 2) everyOther.push_back({s, 1});
    testsupport::WriteWholeFile(m_MarginalIso.string() + ".map", testsupport::DdrescueMapText(m_Image.size(), everyOther));
    m_nLargeStart = FindSector(m_Image, m_Large);
    QVERIFY(m_nLargeStart > 0);
    m_nBadStart = (m_nLargeStart + 100) / 16 * 16;
    m_LargeIso = m_Work.path() / "large.iso";
    fs::copy_file(iso, m_LargeIso);
    testsupport::WriteWholeFile(m_LargeIso.string() + ".map",
                                testsupport::DdrescueMapText(m_Image.size(), {{m_nBadStart, kBadSectors}}));
    m_FailingIso = m_Work.path() / "failing.iso";
    fs::copy_file(iso, m_FailingIso);
    // A few sectors past the start of a chunk, so that the chunk's read begins with
    // sectors the drive reads from the file before it fails.
    m_FiguresIso = m_Work.path() / "figures.iso";
    fs::copy_file(iso, m_FiguresIso);
    testsupport::WriteWholeFile(m_FiguresIso.string() + ".map",
                                testsupport::DdrescueMapText(m_Image.size(), {{m_nBadStart + 4, 4}}));
    testsupport::SetEnvironment("ORVANE_FAILED_READ_MS", std::to_string(kFailedReadMs));
  }

  void cleanupTestCase() {
    testsupport::UnsetEnvironment("ORVANE_FAILED_READ_MS");
    uitest::ForgetScans(GetRecoveryContext());
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void fullScanPassStaysAliveOverTheDamage_data() { DamageRows(); }

  // The whole pass at the window's own cadence: four unreadable chunks cost three
  // failed reads each, a failed read of the drive no more than one of the image file,
  // and the window never stays quiet longer than the bound.
  void fullScanPassStaysAliveOverTheDamage() {
    QFETCH(bool, inFile);
    LargeFileDamage damage(inFile, m_LargeIso, m_FailingIso, {m_nBadStart, kBadSectors});
    IFileSystem* disc = NewDiscObject();
    QVERIFY(disc);
    EndWatcher watcher;
    VolumeReadCounts atEnd{};
    watcher.onEnd = [&] { atEnd = ReadCounts(); };
    std::vector<IFileSystem*> readers{&watcher, disc};
    uitest::MessageRecorder boxes;
    CScanningDeviceDlg dialog(&readers, nullptr);
    QuietTimeRecorder quiet;
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    const qint64 longest = quiet.Longest();
    qInfo("longest time without an event: %lld ms", static_cast<long long>(longest));
    QVERIFY2(longest < kLongestQuietMs, qPrintable(QString::number(longest)));
    QVERIFY(!dialog.WasStopped());
    QCOMPARE(atEnd.failed, u64{3 * kBadSectors / 16});
    if (inFile) QCOMPARE(damage.FailedFileReads(), atEnd.failed);
  }

  void stopInTheDamagedAreaIsHeardAtOnce_data() { DamageRows(); }

  // Cancel while the pass is in the damaged area: the question comes within the bound,
  // Yes lets at most one more read happen, and what was found before is listed.
  void stopInTheDamagedAreaIsHeardAtOnce() {
    QFETCH(bool, inFile);
    LargeFileDamage damage(inFile, m_LargeIso, m_FailingIso, {m_nBadStart, kBadSectors});
    IFileSystem* disc = NewDiscObject();
    QVERIFY(disc);
    EndWatcher watcher;
    VolumeReadCounts atAnswer{}, atEnd{};
    watcher.onEnd = [&] { atEnd = ReadCounts(); };
    std::vector<IFileSystem*> readers{&watcher, disc};
    TimedYes boxes;
    boxes.onAsk = [&] { atAnswer = ReadCounts(); };
    CScanningDeviceDlg dialog(&readers, nullptr);
    qint64 clickDue = 0;
    QTimer user;
    user.setInterval(5);
    connect(&user, &QTimer::timeout, [&] {
      if (clickDue || !dialog.isVisible() || dialog.GetPosition() < m_nBadStart) return;
      // The user clicks Cancel 50 ms from now; the click waits for the program.
      clickDue = QDateTime::currentMSecsSinceEpoch() + 50;
      QTimer::singleShot(50, &dialog, [&] {
        QTest::mouseClick(dialog.findChild<CDialogButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
      });
    });
    user.start();
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    user.stop();
    QVERIFY(clickDue > 0);
    QVERIFY(boxes.askedAt > 0);
    qInfo("the stop question came %lld ms after the click", static_cast<long long>(boxes.askedAt - clickDue));
    QVERIFY2(boxes.askedAt - clickDue < kLongestQuietMs, qPrintable(QString::number(boxes.askedAt - clickDue)));
    QVERIFY(dialog.WasStopped());
    QVERIFY(atEnd.good + atEnd.failed - atAnswer.good - atAnswer.failed <= 1);

    CRecoveryContext& context = GetRecoveryContext();
    context.ClearTrees();
    QCOMPARE(disc->BuildFileList(0), 0);
    disc->BuildTree(context.GetFoundTree());
    QVERIFY(FindNode(context.GetFoundTree()->GetRoot(), "letter.txt"));
  }

  void scanningWindowShowsWhereThePassStandsDuringASlowRead_data() {
    QTest::addColumn<int>("updateMs");
    QTest::addColumn<bool>("everyRead");
    // Figures due at every read: every read of the damaged chunk and the next shows
    // them, the damaged chunk's own first read included. At the window's own cadence,
    // with failed reads as long as the update interval: every read after a failed one.
    QTest::newRow("figures due at every read") << 0 << true;
    QTest::newRow("the window's own cadence") << CScanningDeviceDlg::kUpdateIntervalMs << false;
  }

  // While a read in the damaged area waits on the drive, the window shows the sector
  // being read and the counts of the chunks scanned before it, not its placeholders,
  // and not a sector it read before.
  void scanningWindowShowsWhereThePassStandsDuringASlowRead() {
    QFETCH(int, updateMs);
    QFETCH(bool, everyRead);
    testsupport::SetEnvironment("ORVANE_FAILED_READ_MS", std::to_string(CScanningDeviceDlg::kUpdateIntervalMs));
    uitest::EmulatedDrive drive(0, m_FiguresIso.string());
    IFileSystem* disc = NewDiscObject();
    testsupport::SetEnvironment("ORVANE_FAILED_READ_MS", std::to_string(kFailedReadMs));
    QVERIFY(disc);
    StatsSpy spy;
    std::vector<IFileSystem*> readers{disc, &spy};
    uitest::MessageRecorder boxes;
    CScanningDeviceDlg dialog(&readers, nullptr);
    dialog.SetIntervals(CScanningDeviceDlg::kPumpIntervalMs, updateMs);
    PaintedLabels painted(&dialog);
    QElapsedTimer clock;
    qint64 figuresPaintedAt = -1;
    painted.onPaint = [&](const QString& name, const QString& text) {
      if (figuresPaintedAt < 0 && name == QLatin1String("positionText") && text != UiString(kIdsSectorNotYet)) {
        figuresPaintedAt = clock.elapsed();
      }
    };

    // Every read of the damaged chunk and the next, as the window stood when it began.
    const u64 chunk = m_nBadStart;
    std::vector<ReadSight> sights;
    u64 failedBefore = 0;
    ImageReadWatch reads([&](u64 sector) {
      if (sector < chunk || sector >= chunk + 32) return;
      ReadSight sight{sector, ReadCounts().failed > failedBefore, spy.stats, spy.lastChunk, {}, {}};
      failedBefore = ReadCounts().failed;
      for (QLabel* label : dialog.findChildren<QLabel*>()) {
        const QString name = label->objectName();
        if (name.isEmpty()) continue;
        sight.painted[name] = painted.Of(name);
        if (sight.painted[name] != label->text()) sight.unpainted += name + QStringLiteral(" ");
      }
      sights.push_back(sight);
    });
    clock.start();
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    qInfo("the figures were first painted %lld ms after the pass began; it reached the damage at sector %llu",
          static_cast<long long>(figuresPaintedAt), static_cast<unsigned long long>(chunk));

    std::vector<u64> checked;
    for (const ReadSight& sight : sights) {
      if (!everyRead && !sight.afterFailedRead) continue;
      checked.push_back(sight.sector);
      const QString wrong = WrongFigures(sight, dialog.GetTotalSectors());
      QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("read of sector %1: %2").arg(sight.sector).arg(wrong)));
    }
    // The chunk's first read, or the first after it failed; the next chunk's read.
    QVERIFY(checked.size() >= 3);
    QCOMPARE(checked.front(), chunk);
    QCOMPARE(checked.back(), chunk + 16);
  }

  void quickScanOverUnreadableFoldersStaysAlive_data() { FolderDamageRows(); }

  // A Quick Scan whose folders lie in the damaged area lists in a progress window that
  // stays alive.
  void quickScanOverUnreadableFoldersStaysAlive() {
    QFETCH(bool, everyOther);
    uitest::EmulatedDrive drive(0, (everyOther ? m_MarginalIso : m_DirectoriesIso).string());
    IFileSystem* disc = NewDiscObject();
    QVERIFY(disc);
    disc->SetVolume(GetRecoveryContext().GetSelectedVolume());
    const u64 failedBefore = ReadCounts().failed;
    CProgressDlg window(nullptr);
    QuietTimeRecorder quiet;
    window.Run([](IProgress*, void* data) { static_cast<IFileSystem*>(data)->BuildFileList(-1); }, disc,
               QStringLiteral("Recovering files from file system..."), true);
    const qint64 longest = quiet.Longest();
    qInfo("longest time without an event: %lld ms, %llu failed reads", static_cast<long long>(longest),
          static_cast<unsigned long long>(ReadCounts().failed - failedBefore));
    QVERIFY(ReadCounts().failed - failedBefore >= 2);
    QVERIFY2(longest < kLongestQuietMs, qPrintable(QString::number(longest)));
  }

  void fullScanOverUnreadableFoldersStaysAlive_data() { FolderDamageRows(); }

  // A Full Scan over the same damage, from the pass through the rebuilding in the
  // "calculating layout" window, one job: reads of the folders after the pass ask the
  // drive for sectors the pass's trims gave up, and the windows stay alive meanwhile.
  void fullScanOverUnreadableFoldersStaysAlive() {
    QFETCH(bool, everyOther);
    uitest::EmulatedDrive drive(0, (everyOther ? m_MarginalIso : m_DirectoriesIso).string());
    IFileSystem* disc = NewDiscObject();
    QVERIFY(disc);
    std::vector<IFileSystem*> readers{disc};
    const u64 failedBefore = ReadCounts().failed;
    uitest::MessageRecorder boxes;
    CScanningDeviceDlg dialog(&readers, nullptr);
    QuietTimeRecorder quiet;
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    const qint64 longest = quiet.Longest();
    qInfo("longest time without an event: %lld ms, %llu failed reads", static_cast<long long>(longest),
          static_cast<unsigned long long>(ReadCounts().failed - failedBefore));
    QVERIFY(ReadCounts().failed - failedBefore >= 2);
    QVERIFY2(longest < kLongestQuietMs, qPrintable(QString::number(longest)));
  }

  // Saving a file that lies on the damaged area: the window stays alive, and the file
  // holds every readable sector and zeros where the disc failed.
  void savingAFileOverTheDamageStaysAliveAndKeepsTheGoodSectors() {
    uitest::EmulatedDrive drive(0, m_LargeIso.string());
    TreeNode* large = QuickScanFor("large.bin");
    QVERIFY(large);
    KFileTree* tree = GetRecoveryContext().GetShownTree();
    tree->SetCheck(tree->GetRoot(), kCheckUnchecked);
    tree->SetCheck(large, kCheckChecked);
    const fs::path out = m_Work.path() / "saved";
    fs::create_directories(out);
    uitest::MessageRecorder boxes;
    CSavingFileDlg saving;
    saving.SetDestinationFolder(out.string());
    QuietTimeRecorder quiet;
    QCOMPARE(saving.Run(), 1);
    const qint64 longest = quiet.Longest();
    qInfo("longest time without an event: %lld ms", static_cast<long long>(longest));
    QVERIFY2(longest < kLongestQuietMs, qPrintable(QString::number(longest)));
    fs::path written;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (entry.is_regular_file()) written = entry.path();
    }
    QCOMPARE(written.filename().string(), std::string("large.bin"));
    QVERIFY(testsupport::ReadWholeFile(written) == LargeAsRead());
  }

  // The preview's temporary copy of the same file, in its "Loading..." window.
  void previewCopyOverTheDamageStaysAlive() {
    uitest::EmulatedDrive drive(0, m_LargeIso.string());
    TreeNode* large = QuickScanFor("large.bin");
    QVERIFY(large);
    std::string path;
    QuietTimeRecorder quiet;
    QCOMPARE(GetRecoveryContext().RecoverFileToTempFile(large->node, &path, true), 1);
    const qint64 longest = quiet.Longest();
    qInfo("longest time without an event: %lld ms", static_cast<long long>(longest));
    QVERIFY2(longest < kLongestQuietMs, qPrintable(QString::number(longest)));
    QVERIFY(testsupport::ReadWholeFile(path) == LargeAsRead());
    fs::remove(path);
  }

 private:
  static void DamageRows() {
    QTest::addColumn<bool>("inFile");
    QTest::newRow("mapfile") << false;
    QTest::newRow("image file read errors") << true;
  }

  static void FolderDamageRows() {
    QTest::addColumn<bool>("everyOther");
    QTest::newRow("64 sectors") << false;
    QTest::newRow("every other sector of 64") << true;
  }

  IFileSystem* NewDiscObject() {
    CRecoveryContext& context = GetRecoveryContext();
    if (!uitest::SelectFirstDrive(context)) return nullptr;
    context.GetFileSystemFactory().DestroyAll();
    context.ClearTrees();
    return context.GetFileSystemFactory().CreateFileSystem(kFileSystemOpticalDisc);
  }

  TreeNode* QuickScanFor(const std::string& name) {
    CRecoveryContext& context = GetRecoveryContext();
    if (!uitest::SelectFirstDrive(context) || !uitest::QuickScan(context)) return nullptr;
    return FindNode(context.GetShownTree()->GetRoot(), name);
  }

  // The large file as a damaged disc gives it: zeros in the unreadable sectors.
  Bytes LargeAsRead() const {
    Bytes bytes = m_Large;
    const size_t from = (m_nBadStart - m_nLargeStart) * kSector;
    std::fill(bytes.begin() + from, bytes.begin() + from + kBadSectors * kSector, 0);
    return bytes;
  }

  testsupport::ScratchDir m_Work;
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  Bytes m_Image;
  Bytes m_Large;
  fs::path m_DirectoriesIso;
  fs::path m_MarginalIso;
  fs::path m_LargeIso;
  fs::path m_FailingIso;
  fs::path m_FiguresIso;
  u64 m_nLargeStart = 0;
  u64 m_nBadStart = 0;
};

QTEST_MAIN(DamagedDiscTest)
#include "DamagedDiscTest.moc"
