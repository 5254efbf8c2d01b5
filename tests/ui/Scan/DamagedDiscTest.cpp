// The windows over a damaged disc whose failed reads are slow, as a drive's retries
// make them: every job that reads the disc lets events through between two reads, so
// the longest time in which nothing is handled stays under one failed read plus one
// pump; a stop is heard at once; and a wholly unreadable chunk costs three failed reads.
// The disc is an ISO made by genisoimage in an emulated drive with a ddrescue mapfile
// and ORVANE_FAILED_READ_MS, or, for the Full Scan, without a mapfile over an image file
// whose own reads fail on the damaged area, each failed read of the file as slow.
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Volume/CdVolume.h"
#include "Kernel/support/IdleReader.h"
#include "platform/Device/Emulated/FailingImageReads.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Dialogs/ProgressDlg.h"
#include "ui/Save/SavingFileDlg.h"
#include "ui/Scan/ScanningDeviceDlg.h"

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

u32 LittleEndian32(const Bytes& bytes, size_t at) {
  return bytes[at] | (u32{bytes[at + 1]} << 8) | (u32{bytes[at + 2]} << 16) | (u32{bytes[at + 3]} << 24);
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
    if (!testsupport::HaveTools({"genisoimage"})) {
      if (testsupport::ToolsRequired()) QFAIL("a required tool is missing: genisoimage");
      QSKIP("needs genisoimage");
    }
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
    const u64 rootDirectory = LittleEndian32(m_Image, 16 * kSector + 156 + 2);
    m_DirectoriesIso = m_Work.path() / "directories.iso";
    fs::copy_file(iso, m_DirectoriesIso);
    testsupport::WriteWholeFile(m_DirectoriesIso.string() + ".map",
                                testsupport::DdrescueMapText(m_Image.size(), {{rootDirectory, kBadSectors}}));
    m_nLargeStart = FindSector(m_Image, m_Large);
    QVERIFY(m_nLargeStart > 0);
    m_nBadStart = (m_nLargeStart + 100) / 16 * 16;
    m_LargeIso = m_Work.path() / "large.iso";
    fs::copy_file(iso, m_LargeIso);
    testsupport::WriteWholeFile(m_LargeIso.string() + ".map",
                                testsupport::DdrescueMapText(m_Image.size(), {{m_nBadStart, kBadSectors}}));
    m_FailingIso = m_Work.path() / "failing.iso";
    fs::copy_file(iso, m_FailingIso);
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

  // A Quick Scan whose folders lie in the damaged area lists in a progress window that
  // stays alive.
  void quickScanOverUnreadableFoldersStaysAlive() {
    uitest::EmulatedDrive drive(0, m_DirectoriesIso.string());
    IFileSystem* disc = NewDiscObject();
    QVERIFY(disc);
    disc->SetVolume(GetRecoveryContext().GetSelectedVolume());
    CProgressDlg window(nullptr);
    QuietTimeRecorder quiet;
    window.Run([](IProgress*, void* data) { static_cast<IFileSystem*>(data)->BuildFileList(-1); }, disc,
               QStringLiteral("Recovering files from file system..."), true);
    const qint64 longest = quiet.Longest();
    qInfo("longest time without an event: %lld ms", static_cast<long long>(longest));
    QVERIFY(ReadCounts().failed >= 2);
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
  fs::path m_LargeIso;
  fs::path m_FailingIso;
  u64 m_nLargeStart = 0;
  u64 m_nBadStart = 0;
};

QTEST_MAIN(DamagedDiscTest)
#include "DamagedDiscTest.moc"
