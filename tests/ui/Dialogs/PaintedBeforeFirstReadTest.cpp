// A window that runs a job reading the drive is on screen, painted, before the job's
// first read: one read of a damaged disc can take the drive seconds, and a window that
// has not painted by then stays an empty frame for as long. The disc is an ISO made by
// genisoimage in an emulated drive where the first sector each job reads is unreadable
// (a ddrescue mapfile) and fails slowly (ORVANE_FAILED_READ_MS). Offscreen, the window
// must have been exposed and have painted before that read, every label showing what it
// says (the saving window names the file it reads); under an X server (Xvfb, which the
// offscreen run starts when it is installed) the same cases run again beside a window
// manager that maps each window only a while after it is shown, as real ones do, and
// the screen, grabbed while the read runs, must show the window as it draws itself.
#include <QLabel>
#include <QProcess>
#include <QWindow>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Volume/CdVolume.h"
#include "support/SlowWindowManager.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Dialogs/ColorfulDialog.h"
#include "ui/Dialogs/OnScreenBeforeJob.h"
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
// Longer than any window's pump interval, so that no pacing lets the window paint
// during the first read's wait by chance.
constexpr int kFailedReadMs = 1000;
// Share of the grabbed window, and of the text of each caption, that must match the
// window's own drawing: what the screen shows during the read is the window, not a frame.
constexpr double kMinShownShare = 0.9;

enum class Job { kSectorPass, kQuickScanListing, kSaving };

// The selected drive's volume with a watch on the first read sent through it after
// Arm(): onFirstRead runs before it is sent, onFirstReadDone once the drive answered.
class FirstReadWatch final : public IVolumeIO {
 public:
  explicit FirstReadWatch(IVolumeIO* inner) : m_pInner(inner) {}
  ~FirstReadWatch() override { delete m_pInner; }

  void Arm(std::function<void()> onFirstRead, std::function<void()> onFirstReadDone) {
    m_OnFirstRead = std::move(onFirstRead);
    m_OnFirstReadDone = std::move(onFirstReadDone);
    m_bArmed = true;
  }
  // onEveryRead runs before each read sent through the volume.
  void WatchEveryRead(std::function<void()> onEveryRead) { m_OnEveryRead = std::move(onEveryRead); }
  VolumeReadCounts Counts() const { return dynamic_cast<KCdVolume&>(*m_pInner).GetReadCounts(); }

  int ReadSectors(u64 first, void* buffer, u32 count) noexcept override {
    return Watched([&] { return m_pInner->ReadSectors(first, buffer, count); });
  }
  int ReadRawSectors(u64 first, void* buffer, u32 count) override {
    return Watched([&] { return m_pInner->ReadRawSectors(first, buffer, count); });
  }
  int GetDeviceType(int* out) override { return m_pInner->GetDeviceType(out); }
  int GetVolumeType(int* out) override { return m_pInner->GetVolumeType(out); }
  int GetGeometry(VolumeGeometry* out) override { return m_pInner->GetGeometry(out); }
  int GetDescription(std::string* out) override { return m_pInner->GetDescription(out); }
  int Reserved6() override { return m_pInner->Reserved6(); }
  int GetIndex() override { return m_pInner->GetIndex(); }
  int GetName(std::string* out) override { return m_pInner->GetName(out); }
  int Open(const DeviceRecord* record, int index) override { return m_pInner->Open(record, index); }
  int GetTrackCount() override { return m_pInner->GetTrackCount(); }
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override {
    return m_pInner->GetTrackInfo(index, start, length, isAudio);
  }
  int GetTotalBytes(i64* out) override { return m_pInner->GetTotalBytes(out); }

 private:
  template <typename Read>
  int Watched(Read read) {
    if (m_OnEveryRead) m_OnEveryRead();
    if (!m_bArmed) return read();
    m_bArmed = false;
    m_OnFirstRead();
    const int result = read();
    m_OnFirstReadDone();
    return result;
  }

  IVolumeIO* m_pInner;
  bool m_bArmed = false;
  std::function<void()> m_OnFirstRead;
  std::function<void()> m_OnFirstReadDone;
  std::function<void()> m_OnEveryRead;
};

// Selects the first drive and puts a watch over its volume, with no scan behind it.
FirstReadWatch* WatchFirstDrive(CRecoveryContext& context) {
  if (!uitest::SelectFirstDrive(context)) return nullptr;
  DeviceRecord* record = context.GetDeviceManager().GetDeviceRecord(0);
  auto* watch = new FirstReadWatch(record->volume);
  record->volume = watch;
  context.GetFileSystemFactory().DestroyAll();
  context.ClearTrees();
  return watch;
}

// Notes whether the window handled a paint event.
class PaintWatch : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

// Notes the text a label showed when it last painted.
class LabelPaintWatch : public QObject {
 public:
  QString painted;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = static_cast<QLabel*>(object)->text();
    return false;
  }
};

// Watches every label of a window that has text or may get it (those the window names):
// which of them do not show what they say, since they last painted.
class WindowLabelsWatch {
 public:
  explicit WindowLabelsWatch(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text().isEmpty() && label->objectName().isEmpty()) continue;
      m_Watches.emplace_back(label, std::make_unique<LabelPaintWatch>());
      label->installEventFilter(m_Watches.back().second.get());
    }
  }
  QString Unpainted() const {
    QString unpainted;
    for (const auto& [label, watch] : m_Watches) {
      if (label->isVisible() && watch->painted != label->text()) {
        unpainted += QStringLiteral("'%1' shows '%2'; ").arg(label->text(), watch->painted);
      }
    }
    return unpainted;
  }

 private:
  std::vector<std::pair<QLabel*, std::unique_ptr<LabelPaintWatch>>> m_Watches;
};

bool UnderX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The whole screen as an X client sees it, grabbed by ImageMagick in a process of its
// own, so that it runs while this one waits in a read.
class ScreenGrab {
 public:
  explicit ScreenGrab(fs::path file) : m_File(std::move(file)) {}
  void Start() {
    const QString target = QString::fromStdString("png:" + m_File.string());
    m_Process.start(QStringLiteral("import"),
                    {QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("root"), target});
  }
  bool Finish() {
    if (m_Process.state() != QProcess::NotRunning) m_Process.waitForFinished(60000);
    return m_Process.exitStatus() == QProcess::NormalExit && m_Process.exitCode() == 0;
  }
  QImage Image() const { return QImage(QString::fromStdString(m_File.string())).convertToFormat(QImage::Format_RGB32); }

 private:
  fs::path m_File;
  QProcess m_Process;
};

// Share of the pixels of area (in window coordinates) that the screen shows as the
// window draws them; of its text only (what is not the dialog's background) if asked.
double ShownShare(const QImage& screen, const QImage& drawn, const QPoint& windowOnScreen, const QRect& area,
                  bool textOnly) {
  const QRgb background = CColorfulDialog::kBackground.rgb() & 0xFFFFFF;
  qint64 counted = 0, same = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = drawn.pixel(x, y) & 0xFFFFFF;
      if (textOnly && pixel == background) continue;
      ++counted;
      const QPoint onScreen = windowOnScreen + QPoint(x, y);
      if (screen.valid(onScreen) && (screen.pixel(onScreen) & 0xFFFFFF) == pixel) ++same;
    }
  }
  return counted == 0 ? 0.0 : static_cast<double>(same) / static_cast<double>(counted);
}

// What a window had done when its job's first read was sent, and, under X, the screen
// while that read ran.
class FirstReadSight {
 public:
  FirstReadSight(FirstReadWatch* watch, fs::path screenFile) : m_pWatch(watch), m_Grab(std::move(screenFile)) {}

  // The window is watched from now on, and the volume's next read is the first.
  void Watch(QWidget* window) {
    m_pWindow = window;
    window->installEventFilter(&m_Paints);
    m_pLabels = std::make_unique<WindowLabelsWatch>(window);
    m_Before = m_pWatch->Counts();
    m_pWatch->Arm([this] { OnFirstRead(); }, [this] { OnFirstReadDone(); });
  }

  void Check() {
    QVERIFY2(m_bFirstReadFailed, "the job's first read was not the slow failed one");
    QVERIFY2(m_bExposed, "the window was not exposed when the first read was sent");
    QVERIFY2(m_bPainted, "the window had not painted when the first read was sent");
    QVERIFY2(m_strUnpainted.isEmpty(), qPrintable(QStringLiteral("when the first read was sent: ") + m_strUnpainted));
    if (!UnderX()) return;
    QVERIFY2(m_bGrabbed, "the screen could not be grabbed");
    const QImage screen = m_Grab.Image();
    const double whole = ShownShare(screen, m_Drawn, m_WindowOnScreen, m_Drawn.rect(), false);
    qInfo("share of the window on screen during the read: %.3f", whole);
    QVERIFY2(whole >= kMinShownShare, qPrintable(QString::number(whole)));
    QVERIFY(!m_Texts.empty());
    for (const QRect& text : m_Texts) {
      const double share = ShownShare(screen, m_Drawn, m_WindowOnScreen, text, true);
      QVERIFY2(share >= kMinShownShare, qPrintable(QString::number(share)));
    }
  }

 private:
  void OnFirstRead() {
    m_bPainted = m_Paints.painted;
    m_bExposed = m_pWindow->windowHandle() && m_pWindow->windowHandle()->isExposed();
    m_strUnpainted = m_pLabels->Unpainted();
    if (!UnderX()) return;
    m_Grab.Start();
    m_WindowOnScreen = m_pWindow->mapToGlobal(QPoint(0, 0));
    m_Drawn = m_pWindow->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The texts: the captions and what the window says in the labels it names.
    for (QLabel* label : m_pWindow->findChildren<QLabel*>()) {
      if (label->isVisible() && !label->text().isEmpty()) {
        m_Texts.push_back(QRect(label->mapTo(m_pWindow, QPoint(0, 0)), label->size()));
      }
    }
  }

  void OnFirstReadDone() {
    m_bFirstReadFailed = m_pWatch->Counts().failed > m_Before.failed;
    if (UnderX()) m_bGrabbed = m_Grab.Finish();
  }

  FirstReadWatch* m_pWatch;
  ScreenGrab m_Grab;
  QWidget* m_pWindow = nullptr;
  PaintWatch m_Paints;
  std::unique_ptr<WindowLabelsWatch> m_pLabels;
  VolumeReadCounts m_Before{};
  bool m_bPainted = false;
  bool m_bExposed = false;
  bool m_bFirstReadFailed = false;
  bool m_bGrabbed = false;
  QString m_strUnpainted;
  QPoint m_WindowOnScreen;
  QImage m_Drawn;
  std::vector<QRect> m_Texts;
};

}  // namespace

class PaintedBeforeFirstReadTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!testsupport::HaveTools({"genisoimage"})) UITEST_SKIP_WITHOUT_TOOLS("needs genisoimage");
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    if (UnderX()) {
      // Mapped well within the time a job waits for its window to be exposed, and long
      // after a job that does not wait has sent its first read.
      m_pManager = std::make_unique<uitest::SlowWindowManager>(std::chrono::milliseconds(kExposeWaitMs / 4));
      QVERIFY2(m_pManager->IsRunning(), "no window manager could run on the X server");
    }
    const fs::path source = m_Work.path() / "source";
    fs::create_directories(source / "Letters");
    testsupport::WriteWholeFile(source / "Letters" / "letter.txt", std::string("A letter\n"));
    m_Photo = testsupport::PatternBytes(20 * kSector + 300, 7);
    testsupport::WriteWholeFile(source / "photo.bin", m_Photo);
    m_Iso = m_Work.path() / "disc.iso";
    QCOMPARE(testsupport::RunCommand("genisoimage -quiet -R -J -V FIRSTREAD -o '" + m_Iso.string() + "' '" +
                                     source.string() + "' >/dev/null 2>&1"),
             0);
    m_Image = testsupport::ReadWholeFile(m_Iso);
    m_nPhotoStart = FindSector(m_Image, m_Photo);
    QVERIFY(m_nPhotoStart > 0);
    testsupport::SetEnvironment("ORVANE_FAILED_READ_MS", std::to_string(kFailedReadMs));
  }

  void cleanupTestCase() {
    m_pManager.reset();
    testsupport::UnsetEnvironment("ORVANE_FAILED_READ_MS");
    uitest::ForgetScans(GetRecoveryContext());
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void windowIsPaintedBeforeTheFirstRead_data() {
    QTest::addColumn<int>("job");
    QTest::addColumn<quint64>("badSector");
    // The sector pass begins at sector 0, the listing at the UDF anchor (256),
    // and saving at the file's first sector.
    QTest::newRow("scanning window") << int(Job::kSectorPass) << quint64(0);
    QTest::newRow("progress window") << int(Job::kQuickScanListing) << quint64(256);
    QTest::newRow("saving window") << int(Job::kSaving) << quint64(m_nPhotoStart);
  }

  void windowIsPaintedBeforeTheFirstRead() {
    QFETCH(int, job);
    QFETCH(quint64, badSector);
    const fs::path iso = m_Work.path() / ("bad-" + std::to_string(badSector) + ".iso");
    if (!fs::exists(iso)) fs::copy_file(m_Iso, iso);
    testsupport::WriteWholeFile(iso.string() + ".map", testsupport::DdrescueMapText(m_Image.size(), {{badSector, 1}}));
    uitest::EmulatedDrive drive(0, iso.string());
    CRecoveryContext& context = GetRecoveryContext();
    FirstReadWatch* watch = WatchFirstDrive(context);
    QVERIFY(watch);
    uitest::MessageRecorder boxes;
    FirstReadSight sight(watch, m_Work.path() / "screen.png");
    switch (static_cast<Job>(job)) {
      case Job::kSectorPass: RunSectorPass(context, &sight); break;
      case Job::kQuickScanListing: RunListing(context, watch, &sight); break;
      case Job::kSaving: RunSaving(context, &sight); break;
    }
    if (QTest::currentTestFailed()) return;
    sight.Check();
  }

  // Every read of a file is one the window names: a slow read shows the file it is
  // slow on, not the one saved before it.
  void savingWindowHasPaintedTheFileItReads() {
    uitest::EmulatedDrive drive(0, m_Iso.string());
    CRecoveryContext& context = GetRecoveryContext();
    FirstReadWatch* watch = WatchFirstDrive(context);
    QVERIFY(watch);
    uitest::MessageRecorder boxes;
    QVERIFY(uitest::QuickScan(context));
    KFileTree* tree = context.GetShownTree();
    TreeNode* letter = FindNode(tree->GetRoot(), "letter.txt");
    TreeNode* photo = FindNode(tree->GetRoot(), "photo.bin");
    QVERIFY(letter && photo);
    tree->SetCheck(tree->GetRoot(), kCheckUnchecked);
    tree->SetCheck(letter, kCheckChecked);
    tree->SetCheck(photo, kCheckChecked);
    const fs::path out = m_Work.path() / "saved-two";
    fs::remove_all(out);
    fs::create_directories(out);

    CSavingFileDlg saving;
    saving.SetDestinationFolder(out.string());
    auto* current = saving.findChild<QLabel*>(QStringLiteral("currentFileText"));
    QVERIFY(current);
    LabelPaintWatch paints;
    current->installEventFilter(&paints);
    QStringList shownAtReads;
    watch->WatchEveryRead([&] {
      if (shownAtReads.isEmpty() || shownAtReads.back() != paints.painted) shownAtReads << paints.painted;
      if (paints.painted != current->text()) shownAtReads << QStringLiteral("unpainted ") + current->text();
    });
    QCOMPARE(saving.Run(), 1);
    watch->WatchEveryRead(nullptr);
    qInfo("shown at the reads: %s", qPrintable(shownAtReads.join(QStringLiteral(" | "))));
    QCOMPARE(shownAtReads, (QStringList{QStringLiteral("letter.txt"), QStringLiteral("photo.bin")}));
  }

  // The cases above again, under an X server of their own, where a window is on
  // screen only once the server has mapped and exposed it.
  void underAnXServerTheWindowsAreOnScreenDuringTheRead() {
    if (UnderX()) QSKIP("this is the run under the X server");
    if (!testsupport::HaveTools({"Xvfb", "import"})) UITEST_SKIP_WITHOUT_TOOLS("needs Xvfb and ImageMagick's import");
    const fs::path log = m_Work.path() / "under-x.log";
    // Xvfb picks a free display and writes its number once it takes connections.
    const std::string command =
        "d='" + m_Work.path().string() + "'; Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp " +
        "3>\"$d/display\" 2>\"$d/xvfb.log\" & x=$!; " +
        "for i in $(seq 600); do [ -s \"$d/display\" ] && break; sleep 0.1; done; " +
        "DISPLAY=:$(cat \"$d/display\") QT_QPA_PLATFORM=xcb '" +
        QCoreApplication::applicationFilePath().toStdString() + "' windowIsPaintedBeforeTheFirstRead >'" +
        log.string() + "' 2>&1; r=$?; kill $x; wait $x; exit $r";
    const int result = testsupport::RunCommand(command);
    for (const fs::path& output : {log, m_Work.path() / "xvfb.log"}) {
      const Bytes text = fs::exists(output) ? testsupport::ReadWholeFile(output) : Bytes{};
      qInfo("%s:\n%s", output.filename().c_str(), std::string(text.begin(), text.end()).c_str());
    }
    QCOMPARE(result, 0);
  }

 private:
  void RunSectorPass(CRecoveryContext& context, FirstReadSight* sight) {
    IFileSystem* disc = context.GetFileSystemFactory().CreateFileSystem(kFileSystemOpticalDisc);
    QVERIFY(disc);
    std::vector<IFileSystem*> readers{disc};
    CScanningDeviceDlg dialog(&readers, nullptr);
    sight->Watch(&dialog);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(!dialog.WasStopped());
  }

  void RunListing(CRecoveryContext& context, FirstReadWatch* watch, FirstReadSight* sight) {
    IFileSystem* disc = context.GetFileSystemFactory().CreateFileSystem(kFileSystemOpticalDisc);
    QVERIFY(disc);
    disc->SetVolume(watch);
    CProgressDlg progress(nullptr);
    sight->Watch(&progress);
    progress.Run([](IProgress*, void* data) { static_cast<IFileSystem*>(data)->BuildFileList(-1); }, disc,
                 UiString(kIdsRecoveringFiles), true);
    // The ISO9660 and Joliet trees, beside the unreadable UDF anchor, still list.
    disc->BuildTree(context.GetFoundTree());
    QVERIFY(FindNode(context.GetFoundTree()->GetRoot(), "letter.txt"));
  }

  void RunSaving(CRecoveryContext& context, FirstReadSight* sight) {
    QVERIFY(uitest::QuickScan(context));
    KFileTree* tree = context.GetShownTree();
    TreeNode* photo = FindNode(tree->GetRoot(), "photo.bin");
    QVERIFY(photo);
    tree->SetCheck(tree->GetRoot(), kCheckUnchecked);
    tree->SetCheck(photo, kCheckChecked);
    const fs::path out = m_Work.path() / "saved";
    fs::remove_all(out);
    fs::create_directories(out);
    CSavingFileDlg saving;
    saving.SetDestinationFolder(out.string());
    sight->Watch(&saving);
    QCOMPARE(saving.Run(), 1);
    // The file as the damaged disc gives it: zeros where its first sector failed.
    Bytes expected = m_Photo;
    std::fill(expected.begin(), expected.begin() + kSector, 0);
    fs::path written;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (entry.is_regular_file()) written = entry.path();
    }
    QCOMPARE(written.filename().string(), std::string("photo.bin"));
    QVERIFY(testsupport::ReadWholeFile(written) == expected);
  }

  testsupport::ScratchDir m_Work;
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::unique_ptr<uitest::SlowWindowManager> m_pManager;
  fs::path m_Iso;
  Bytes m_Image;
  Bytes m_Photo;
  u64 m_nPhotoStart = 0;
};

QTEST_MAIN(PaintedBeforeFirstReadTest)
#include "PaintedBeforeFirstReadTest.moc"
