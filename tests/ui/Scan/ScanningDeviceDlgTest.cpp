// The scanning dialog offscreen over the sample disc in an emulated drive, driven as a
// user would: the pass over a disc with unreadable sectors (a ddrescue mapfile), the
// counts it shows, Cancel answered No and then Yes, and a device whose chunk buffer
// cannot be had. A spy reader after the disc object sees every chunk the pass hands on.
#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <filesystem>
#include <functional>

#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Volume/VolumeIO.h"
#include "Kernel/support/FakeVolumeBase.h"
#include "Kernel/support/IdleReader.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Scan/RemainingTime.h"
#include "ui/Scan/ScanningDeviceDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

namespace {

// Bytes in one sector of the image and of the data a reader is handed; offsets into both are
// sector number times this.
constexpr u32 kSector = 2048;

// Records every chunk it is handed and compares it with the image, where unreadable
// sectors must arrive as zeros.
class SpyReader : public testsupport::IdleReader {
 public:
  struct Chunk {
    u64 first;
    u32 count;
  };

  // Null turns the content check off. Chunks are still recorded, which is enough for the tests
  // that look only at counts and order.
  const Bytes* image = nullptr;
  std::function<bool(u64 sector)> unreadable = [](u64) { return false; };
  std::vector<Chunk> chunks;
  ScanStats lastStats;
  int begins = 0;
  int ends = 0;
  // Copy of the chunk count taken when End_ScanFS is called. A chunk handed over after that call
  // would leave it smaller than chunks.size().
  size_t chunksAtEnd = 0;
  bool endHadSink = false;
  int wrongSectors = 0;
  int zeroedSectors = 0;

  int Load(IDataStream*) override { return 0; }
  int Save(IDataStream*) override { return 0; }
  int Begin_ScanFS() override {
    ++begins;
    return 0;
  }
  int ScanSectors(ScanStats* stats, u64 first, const u8* data, u32 count) override {
    chunks.push_back({first, count});
    // Copied by value, so the figures as they stood at the newest chunk can still be compared with
    // the window after the pass.
    lastStats = *stats;
    for (u32 s = 0; image && s < count; ++s) {
      const u8* got = data + size_t{s} * kSector;
      const u64 sector = first + s;
      if (unreadable(sector)) {
        ++zeroedSectors;
        // The sector counts as wrong once, however many of its bytes are not zero.
        if (std::any_of(got, got + kSector, [](u8 b) { return b != 0; })) ++wrongSectors;
      } else if (std::memcmp(got, image->data() + sector * kSector, kSector) != 0) {
        ++wrongSectors;
      }
    }
    return 0;
  }
  int End_ScanFS() override {
    ++ends;
    chunksAtEnd = chunks.size();
    // Noted here because the sink is expected only while the scan is being finished; the test
    // checks afterwards that the reader is back on the null progress.
    endHadSink = GetProgress() != GetNullProgress();
    return 0;
  }
};

// A volume of a device with the geometry given whose sectors read as 2048 zeros, as
// every volume's reads deliver them.
class GeometryOnlyVolume final : public testsupport::FakeVolumeBase {
 public:
  explicit GeometryOnlyVolume(u32 bytesPerSector) : FakeVolumeBase("", "Odd drive"), m_nBytes(bytesPerSector) {}
  u64 SectorCount() const override { return 1000; }
  int ReadSectors(u64, void* buffer, u32 count) noexcept override {
    // The fill is 2048 bytes a sector whatever m_nBytes says. That mismatch is the point of the
    // class: a caller that sizes its buffer from a smaller stated sector would be written past its
    // end.
    std::memset(buffer, 0, size_t{count} * 2048);
    return 0;
  }
  // Any sector size, 0 included.
  int GetGeometry(VolumeGeometry* out) override {
    *out = VolumeGeometry{};
    out->bytesPerSector = m_nBytes;
    out->totalSectors = SectorCount();
    return 0;
  }

 private:
  u32 m_nBytes;
};

// A missing label yields a text that names it, so the comparison fails with a readable message
// instead of a null dereference.
QString LabelText(QWidget* dialog, const char* name) {
  auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// Depth-first search below the root for an exact name. Folders match as well as files, the root's
// own name is not compared, and a tree without a root gives false.
bool HasLeaf(KFileTree* tree, const std::string& name) {
  // Held in a std::function because the lambda calls itself by name.
  std::function<bool(TreeNode*)> walk = [&](TreeNode* node) {
    for (TreeNode* child = KFileTree::FirstChild(node); child; child = KFileTree::NextSibling(child)) {
      if (name == child->node->name || walk(child)) return true;
    }
    return false;
  };
  return tree->GetRoot() && walk(tree->GetRoot());
}

}  // namespace

// Qt Test runs initTestCase once before the test slots and cleanupTestCase once after them. The
// slots share the recovery context and the device list, so a test sets up the device and readers
// it needs rather than relying on what an earlier one left.
class ScanningDeviceDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    // The sample disc's data track as a plain image, padded so that the last chunk
    // is short, with sectors 40 to 59 unreadable.
    m_Image = testsupport::ReadWholeFile(uitest::GetSampleDisc().iso);
    // The padding adds whole sectors, so a partial sector at the end would never be completed and
    // the remainder of 5 would have no meaning.
    QVERIFY(m_Image.size() % kSector == 0);
    while ((m_Image.size() / kSector) % 16 != 5) m_Image.resize(m_Image.size() + kSector, 0);
    m_ImagePath = m_Work.path() / "damaged.iso";
    testsupport::WriteWholeFile(m_ImagePath, m_Image);
    // The bad range, 20 sectors from 40, crosses a chunk border: sectors 40 to 47 end the chunk at
    // 32, and 48 to 59 open the chunk at 48. Both chunks also hold good sectors, which must arrive
    // intact.
    testsupport::WriteWholeFile(m_Work.path() / "damaged.iso.map", testsupport::DdrescueMapText(m_Image.size(), {{40, 20}}));
  }

  void cleanupTestCase() {
    uitest::ForgetScans(GetRecoveryContext());
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  // The expected seconds agree with elapsed * (total - position + 1) / (position + 1), rounded
  // down and held at the largest 32-bit value. For "minutes" that is 10 * 92 / 10 = 92.
  void remainingTimeNeverOverflows_data() {
    QTest::addColumn<quint64>("elapsed");
    QTest::addColumn<quint64>("position");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("first second") << quint64(0) << quint64(500) << quint64(1000) << 0u << QString();
    QTest::newRow("half way") << quint64(30) << quint64(499) << quint64(999) << 30u << "less than 1 minute.";
    QTest::newRow("minutes") << quint64(10) << quint64(9) << quint64(100) << 92u << "about 1 minutes";
    // 10000 seconds are 2 hours, 46 minutes and 40 seconds; the text drops the seconds.
    QTest::newRow("hours") << quint64(100) << quint64(0) << quint64(99) << 10000u << "2 hours 46 minutes";
    // 4000000000 * 2 / 1 is 8000000000, too large for 32 bits, so the result must stay at the
    // limit and not wrap.
    QTest::newRow("held at the top") << quint64(4000000000) << quint64(0) << quint64(1) << 4294967295u
                                     << "1193046 hours 28 minutes";
    // The total is the largest 64-bit value, so adding one to the distance left, or multiplying it
    // by 5, would wrap in 64 bits.
    QTest::newRow("huge medium") << quint64(5) << quint64(0) << ~quint64(0) << 4294967295u
                                 << "1193046 hours 28 minutes";
    // The position lies beyond the total, where an unsigned subtraction would wrap to a huge
    // remainder; zero seconds and an empty text are expected.
    QTest::newRow("past the end") << quint64(5) << quint64(10) << quint64(9) << 0u << QString();
  }

  void remainingTimeNeverOverflows() {
    QFETCH(quint64, elapsed);
    QFETCH(quint64, position);
    QFETCH(quint64, total);
    QFETCH(uint, seconds);
    QFETCH(QString, text);
    QCOMPARE(scantime::RemainingSeconds(elapsed, position, total), seconds);
    QCOMPARE(scantime::FormatRemainingTime(seconds), text);
  }

  void passHandsOnEveryChunkAndZerosWhereTheDiscFails() {
    uitest::EmulatedDrive drive(0, m_ImagePath.string());
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::SelectFirstDrive(context));
    // Readers and trees of earlier scans go first, so that the file looked for at the end can only
    // come from this pass.
    context.GetFileSystemFactory().DestroyAll();
    context.ClearTrees();
    IFileSystem* disc = context.GetFileSystemFactory().CreateFileSystem(kFileSystemOpticalDisc);
    QVERIFY(disc);
    SpyReader spy;
    spy.image = &m_Image;
    spy.unreadable = [](u64 sector) { return sector >= 40 && sector < 60; };
    // The spy stands after the disc object, so the statistics it copies already include what the
    // disc object counted in the same chunk. In the other order the copy would lag behind the
    // labels.
    std::vector<IFileSystem*> readers{disc, &spy};
    uitest::MessageRecorder boxes;

    CScanningDeviceDlg dialog(&readers, nullptr);
    dialog.SetIntervals(0, 0);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QVERIFY(boxes.Boxes().empty());
    QVERIFY(dialog.WasScanStarted());
    QVERIFY(!dialog.WasStopped());

    const u64 total = m_Image.size() / kSector;
    QCOMPARE(dialog.GetTotalSectors(), total);
    QCOMPARE(spy.begins, 1);
    // Rounded up for the short last chunk: 101 sectors, for example, would make 7 chunks, the last
    // one starting at 96 and holding 5.
    QCOMPARE(spy.chunks.size(), size_t((total + 15) / 16));
    for (size_t i = 0; i < spy.chunks.size(); ++i) {
      QCOMPARE(spy.chunks[i].first, u64(i * 16));
      QCOMPARE(spy.chunks[i].count, i + 1 < spy.chunks.size() ? 16u : 5u);
    }
    QCOMPARE(spy.zeroedSectors, 20);
    // Covers both directions: good sectors equal the image, and the 20 bad ones are all zeros.
    QCOMPARE(spy.wrongSectors, 0);
    QCOMPARE(spy.ends, 1);
    QCOMPARE(spy.chunksAtEnd, spy.chunks.size());
    QVERIFY(spy.endHadSink);
    QVERIFY(spy.GetProgress() == GetNullProgress());

    // What the window shows is what the readers counted.
    const ScanStats& stats = spy.lastStats;
    QVERIFY(stats.counts[kStatIsoRecords] > 0);
    QCOMPARE(LabelText(&dialog, "isoCountText"), QString::number(stats.counts[kStatIsoRecords]));
    QCOMPARE(LabelText(&dialog, "fatCountText"), QString::number(stats.counts[kStatFatFiles]));
    QCOMPARE(LabelText(&dialog, "udfCountText"), QString::number(stats.counts[kStatUdfEntries]));
    QCOMPARE(LabelText(&dialog, "rawCountText"), QString::number(stats.counts[kStatDeepScanHits]));
    QCOMPARE(LabelText(&dialog, "totalCountText"),
             QString::number(stats.counts[kStatIsoRecords] + stats.counts[kStatFatFiles] +
                             stats.counts[kStatUdfEntries] + stats.counts[kStatDeepScanHits]));
    // The window ends on the first sector of the last chunk, not on the total. With 101 sectors it
    // would show 96/101 and 95.05%.
    const u64 last = spy.chunks.back().first;
    QCOMPARE(LabelText(&dialog, "positionText"), QString("%1/%2").arg(last).arg(total));
    QCOMPARE(LabelText(&dialog, "percentText"), QString::asprintf("%.2f%%", double(last) / double(total) * 100));

    // The readers finished: the disc object lists what it found past the damage.
    disc->BuildFileList(0);
    disc->BuildTree(context.GetFoundTree());
    QVERIFY(HasLeaf(context.GetFoundTree(), "sunset.jpg"));
  }

  // Esc answered No lets the pass go on; Cancel answered Yes ends it before another
  // chunk is read, and the readers still finish their scans.
  void stopAnsweredYesEndsThePassBeforeTheNextChunk() {
    uitest::EmulatedDrive drive(0, uitest::GetSampleDisc().cue.string());
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::SelectFirstDrive(context));
    context.GetFileSystemFactory().DestroyAll();
    IFileSystem* disc = context.GetFileSystemFactory().CreateFileSystem(kFileSystemOpticalDisc);
    SpyReader spy;
    std::vector<IFileSystem*> readers{disc, &spy};
    uitest::MessageRecorder boxes;
    // The answers are used in order: No for the Esc key, Yes for the Cancel button.
    boxes.Answer(mb::kIdNo);
    boxes.Answer(mb::kIdYes);

    CScanningDeviceDlg dialog(&readers, nullptr);
    dialog.SetIntervals(0, 0);
    size_t chunksAtNo = 0, chunksAtYes = 0;
    QString isoCountAtYes, positionAtYes;
    QTimer user;
    // exec() blocks this function, so the user's actions come from a timer that fires inside the
    // dialog's own event loop.
    user.setInterval(0);
    connect(&user, &QTimer::timeout, [&] {
      if (!dialog.isVisible()) return;
      if (chunksAtNo == 0 && spy.chunks.size() >= 4) {
        // Set before the key press, which is delivered synchronously. If the timer fires again
        // while the question is handled, Esc is not pressed a second time.
        chunksAtNo = spy.chunks.size();
        // The next step waits for at least 8 more chunks, so reaching it proves that No let the
        // pass continue: after Esc at 4 chunks, Cancel comes at 12 or later.
        QTest::keyClick(&dialog, Qt::Key_Escape);
      } else if (chunksAtNo && chunksAtYes == 0 && spy.chunks.size() >= chunksAtNo + 8 &&
                 spy.lastStats.counts[kStatIsoRecords] > 0) {
        // Labels and chunk count are read before the click, because the click itself may end the
        // pass.
        isoCountAtYes = LabelText(&dialog, "isoCountText");
        positionAtYes = LabelText(&dialog, "positionText");
        chunksAtYes = spy.chunks.size();
        QTest::mouseClick(dialog.findChild<CDialogButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
      }
    });
    user.start();
    // A stopped pass is still accepted, the same result as a complete one; WasStopped() tells them
    // apart.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    user.stop();

    // Guards against a pass that ended before the simulated user acted, which would leave these
    // counts at zero.
    QVERIFY(chunksAtNo > 0);
    QVERIFY(chunksAtYes > chunksAtNo);
    // Equality is the real check: not one chunk arrived after Yes.
    QCOMPARE(spy.chunks.size(), chunksAtYes);
    QVERIFY(dialog.WasStopped());
    QCOMPARE(spy.ends, 1);
    QCOMPARE(boxes.Boxes().size(), size_t(2));
    for (const auto& box : boxes.Boxes()) {
      QCOMPARE(box.text, QStringLiteral("Are you sure you want to STOP the search?"));
      QCOMPARE(box.type, mb::kYesNo | mb::kIconQuestion);
    }
    // The counts were on screen when the user stopped.
    QVERIFY(isoCountAtYes.toInt() > 0);
    QVERIFY(positionAtYes.endsWith(QString("/%1").arg(dialog.GetTotalSectors())));

    // What was seen before the stop still lists.
    context.ClearTrees();
    QCOMPARE(disc->BuildFileList(0), 0);
    disc->BuildTree(context.GetFoundTree());
    QVERIFY(context.GetFoundTree()->GetRoot());
  }

  // A geometry that states sectors smaller than the 2048 bytes a read delivers: the
  // chunk buffer still holds what each read writes (the sanitized build checks it).
  void aStatedSmallSectorSizeStillGetsRoomForWhatAReadDelivers() {
    KDeviceList& list = EngineObjects::DeviceList();
    list.Clear();
    DeviceRecord record;
    // 16 sectors of 512 bytes would ask for 8192 bytes, while a read of 16 sectors writes 32768.
    record.volume = new GeometryOnlyVolume(512);
    list.Records().push_back(record);
    GetRecoveryContext().SelectDevice(0);
    SpyReader spy;
    std::vector<IFileSystem*> readers{&spy};
    uitest::MessageRecorder boxes;
    CScanningDeviceDlg dialog(&readers, nullptr);
    dialog.SetIntervals(0, 0);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(dialog.WasScanStarted());
    // 1000 sectors make 63 chunks, the last one holding 8 sectors from 992.
    QCOMPARE(spy.chunks.size(), size_t((1000 + 15) / 16));
    QVERIFY(boxes.Boxes().empty());
    list.Clear();
  }

  void withoutAChunkBufferTheWindowEndsWithAMessage() {
    // Zero gives no usable size, 1 << 20 makes 16 MiB for 16 sectors, and 0xFFFFFFFF times 16 does
    // not fit in 32 bits. The dialog must refuse all three before any reader's scan begins.
    for (u32 bytesPerSector : {0u, 1u << 20, 0xFFFFFFFFu}) {
      KDeviceList& list = EngineObjects::DeviceList();
      list.Clear();
      DeviceRecord record;
      record.volume = new GeometryOnlyVolume(bytesPerSector);
      list.Records().push_back(record);
      CRecoveryContext& context = GetRecoveryContext();
      context.SelectDevice(0);
      SpyReader spy;
      std::vector<IFileSystem*> readers{&spy};
      uitest::MessageRecorder boxes;
      CScanningDeviceDlg dialog(&readers, nullptr);
      QCOMPARE(dialog.exec(), int(QDialog::Rejected));
      QVERIFY(!dialog.WasScanStarted());
      QCOMPARE(spy.begins, 0);
      QCOMPARE(spy.ends, 0);
      QVERIFY(spy.chunks.empty());
      QCOMPARE(boxes.Boxes().size(), size_t(1));
      QCOMPARE(boxes.Boxes()[0].text, UiString(kIdsScanBufferFailed));
      // Empties the list for the next size and, after the last one, for the case without a device
      // below.
      list.Clear();
    }
    // No device at all.
    GetRecoveryContext().SelectDevice(0);
    SpyReader spy;
    std::vector<IFileSystem*> readers{&spy};
    uitest::MessageRecorder boxes;
    CScanningDeviceDlg dialog(&readers, nullptr);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(spy.begins, 0);
    QVERIFY(boxes.Saw(UiString(kIdsInternalError)));
  }

 private:
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  // Holds the damaged image and its map, so it has to outlive every drive opened on m_ImagePath.
  testsupport::ScratchDir m_Work;
  Bytes m_Image;
  fs::path m_ImagePath;
};

// Supplies main(). The class with Q_OBJECT is defined in a .cpp file, so its moc file has to be
// included after it.
QTEST_MAIN(ScanningDeviceDlgTest)
#include "ScanningDeviceDlgTest.moc"
