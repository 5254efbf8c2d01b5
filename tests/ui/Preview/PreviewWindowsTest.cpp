// The preview windows offscreen on real files: pictures made by ImageMagick (JPEG, PNG,
// TIFF) and the JPEG inside a camera raw, text and RTF from the sample disc, binary
// data, a WAV and a file no player plays; and the preview road over a real scan.
#include <QApplication>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <filesystem>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Context/TempCopy.h"
#include "ui/Preview/PreviewCommand.h"
#include "ui/Preview/PreviewImageDlg.h"
#include "ui/Preview/PreviewTextDlg.h"
#include "ui/Preview/PreviewVideoAudioDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace fs = std::filesystem;
using uitest::FindNode;

namespace {

fs::path SourceFile(const std::string& relative) { return uitest::GetSampleDisc().source / relative; }

// Files in the private temporary folder.
size_t FilesIn(const std::string& folder) {
  // Counts regular files directly in the folder, without going into subfolders. Tests take the
  // count before a preview and compare it afterwards, so a temporary copy or extracted JPEG left
  // behind shows as a higher number.
  size_t n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

// Closes the active modal window once it is up.
void CloseModalSoon() {
  // The zero timer fires only when an event loop runs, so this has to be called before the
  // blocking exec() it is meant to end. QTRY_VERIFY keeps processing events until the modal window
  // exists.
  QTimer::singleShot(0, [] {
    QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
    QApplication::activeModalWidget()->close();
  });
}

}  // namespace

// The slots share one set of generated samples and one private temporary folder, both prepared in
// initTestCase. Each test that writes into m_Samples uses its own file name, so the tests do not
// disturb each other's input.
class PreviewWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    // The single quotes keep a path with spaces as one shell argument. The script's output is
    // discarded, so its exit status is what tells whether the samples were made; if this fails, Qt
    // Test runs none of the test functions.
    const std::string command = "'" + testsupport::FixturePath("make_raw_preview_samples.sh").string() + "' '" +
                                m_Samples.path().string() + "' >/dev/null 2>&1";
    QCOMPARE(testsupport::RunCommand(command), 0);
    m_strTemp = tempcopy::PrivateTempFolder();
    QVERIFY(!m_strTemp.empty());
  }

  void cleanupTestCase() {
    // The trees are dropped before the UI objects, and the scratch area goes last, once both are
    // gone.
    GetRecoveryContext().ClearTrees();
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  // The expected size is the picture's own pixel size. The 900x700 row is larger than the 640x480
  // window used below and so exercises scrolling, while the 48x32 raw leaves most of the view
  // uncovered.
  void picturesOpenAtTheirOwnSize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("jpeg") << QString::fromStdString(SourceFile("Pictures/Holiday/sunset.jpg").string()) << QSize(640, 480);
    QTest::newRow("png") << QString::fromStdString(SourceFile("Pictures/logo.png").string()) << QSize(200, 120);
    QTest::newRow("tiff") << QString::fromStdString(SourceFile("Pictures/scan.tif").string()) << QSize(160, 100);
    QTest::newRow("large tiff") << QString::fromStdString((m_Samples / "photo.tif").string()) << QSize(900, 700);
    QTest::newRow("camera raw") << QString::fromStdString((m_Samples / "tiff_raw_be.raw").string()) << QSize(48, 32);
  }
  void picturesOpenAtTheirOwnSize() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // Taken before LoadImage, which is called directly here so that its result and the picture
    // size can be checked before any window opens.
    const size_t tempFiles = FilesIn(m_strTemp);
    CPreviewImageDlg dialog;
    dialog.SetPath(path.toStdString());
    QCOMPARE(dialog.LoadImage(), 1);
    QCOMPARE(QSize(dialog.GetWidth(), dialog.GetHeight()), size);
    // The extracted JPEG of a camera raw is gone again.
    QCOMPARE(FilesIn(m_strTemp), tempFiles);
    CloseModalSoon();
    dialog.exec();
    // Unscaled at the top-left corner, grey where the picture does not reach; a
    // larger picture scrolls.
    dialog.resize(640, 480);
    // exec() has returned with the dialog closed, so it is shown again without a modal loop to be
    // grabbed.
    dialog.show();
    const QImage shot = dialog.GetView()->viewport()->grab().toImage();
    const QImage& picture = dialog.GetImage();
    QCOMPARE(shot.pixelColor(2, 2), picture.pixelColor(2, 2));
    // Checked only for pictures narrower than the view: at 200 pixels wide the right edge is
    // background, but a 900 pixel picture covers it.
    if (size.width() < shot.width()) QCOMPARE(shot.pixelColor(shot.width() - 2, 2), QColor(128, 128, 128));
    // Compared with the viewport's actual width, so the window's frame needs no allowance. A
    // horizontal scroll bar has maximum 0 when the content fits.
    const bool scrolls = size.width() > dialog.GetView()->viewport()->width();
    QCOMPARE(dialog.GetView()->horizontalScrollBar()->maximum() > 0, scrolls);
  }

  // No closer is scheduled, so PreviewFile has to come back by itself after the message; a picture
  // window left waiting would block the test.
  void unreadablePictureGivesMessage2050AndLeavesNothing() {
    uitest::MessageRecorder recorder;
    const fs::path junk = m_Samples / "junk.cr2";
    testsupport::WriteWholeFile(junk, testsupport::PatternBytes(5000, 7));
    const size_t tempFiles = FilesIn(m_strTemp);
    PreviewFile(nullptr, kPreviewImage, junk.string());
    QCOMPARE(recorder.Boxes().size(), size_t{1});
    QCOMPARE(recorder.Boxes()[0].text, UiString(kIdsImageDamaged));
    QCOMPARE(recorder.Boxes()[0].type & mb::kIconMask, mb::kIconInformation);
    QCOMPARE(FilesIn(m_strTemp), tempFiles);
  }

  // The "sample rtf" row has no bytes because its file comes from the sample disc. The mark is
  // matched without regard to case, but alone it is not enough: "{\rtf" with nothing after it is
  // shown as plain text.
  void textAndRtfShowTheirText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("sample rtf") << QByteArray() << true << "Notes\nBring the old discs to the office.\n";
    QTest::newRow("capital mark") << QByteArray("{\\RTF1 Caps\\par}") << true << "Caps\n";
    QTest::newRow("only the mark") << QByteArray("{\\rtf") << false << "{\\rtf";
    QTest::newRow("empty") << QByteArray() << false << "";
    QTest::newRow("escapes") << QByteArray("{\\rtf1{\\*\\generator x;}caf\\'e9 \\u8364? \\{x\\}}") << true
                             << QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC {x}");
    QTest::newRow("surrogate halves") << QByteArray("{\\rtf1 a\\u-10240?b\\u55357?\\u56832?c}") << true
                                      << QString::fromUtf8("a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c");
    QTest::newRow("utf8 text") << QByteArray("line one\r\nl\xC3\xAFne two\n") << false
                               << QString::fromUtf8("line one\nl\xC3\xAFne two\n");
  }
  void textAndRtfShowTheirText() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, rtf);
    QFETCH(QString, text);
    fs::path file = SourceFile("Documents/notes.rtf");
    // All other rows are written to text.bin, so the RTF decision has to come from the content and
    // not from the extension.
    if (QByteArray(QTest::currentDataTag()) != "sample rtf") {
      file = m_Samples / "text.bin";
      testsupport::WriteWholeFile(file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    CPreviewTextDlg dialog;
    dialog.SetPath(file.string());
    CloseModalSoon();
    dialog.exec();
    QCOMPARE(dialog.IsRtf(), rtf);
    QCOMPARE(dialog.GetEditBox()->toPlainText(), text);
    QVERIFY(dialog.GetEditBox()->isReadOnly());
  }

  void longTextShowsFromTheTopAndBinaryDataOpens() {
    // The sample readme, then a file of random bytes with a 3 MB run without a line end.
    QByteArray data;
    // The numbered lines come first so that the start of the view is predictable whatever the
    // noise after them decodes to.
    for (int i = 0; i < 400; ++i) data += "line " + QByteArray::number(i) + "\n";
    const auto noise = testsupport::PatternBytes(1 << 20, 3);
    data += QByteArray(reinterpret_cast<const char*>(noise.data()), static_cast<int>(noise.size()));
    data += QByteArray(3 << 20, 'x');
    const fs::path file = m_Samples / "binary.dat";
    testsupport::WriteWholeFile(file, std::vector<uint8_t>(data.begin(), data.end()));
    CPreviewTextDlg dialog;
    dialog.SetPath(file.string());
    CloseModalSoon();
    dialog.exec();
    QPlainTextEdit* edit = dialog.GetEditBox();
    QVERIFY(edit->toPlainText().startsWith(QStringLiteral("line 0\nline 1\n")));
    QCOMPARE(edit->verticalScrollBar()->value(), 0);
    QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // No NUL or control character reaches the view, and no block is longer than the limit.
    QVERIFY(!edit->toPlainText().contains(QChar(0)));
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
      // QTextBlock::length() counts the block separator too, hence the extra 1.
      QVERIFY(b.length() <= CPreviewTextDlg::kMaxBlockChars + 1);
    }
  }

  void missingTextFileClosesWithoutMessage() {
    uitest::MessageRecorder recorder;
    CPreviewTextDlg dialog;
    dialog.SetPath((m_Samples / "no-such-file").string());
    // Nothing is scheduled to close this dialog, so exec() returns only if the dialog ends itself
    // when the file cannot be read.
    dialog.exec();
    QVERIFY(recorder.Boxes().empty());
  }

  void wavPlaysAndClosesCleanly() {
    uitest::MessageRecorder recorder;
    CPreviewVideoAudioDlg dialog;
    dialog.SetPath(SourceFile("Music/chime.wav").string());
    // Passing the dialog as context ties the callback to its lifetime. The callback polls for the
    // player and then for a status past loading, since media is opened asynchronously.
    QTimer::singleShot(0, &dialog, [&] {
      QTRY_VERIFY(dialog.GetPlayer() != nullptr);
      QTRY_VERIFY(dialog.GetPlayer()->mediaStatus() != QMediaPlayer::LoadingMedia &&
                  dialog.GetPlayer()->mediaStatus() != QMediaPlayer::NoMedia);
      QVERIFY(!dialog.HasFailed());
      dialog.close();
    });
    dialog.exec();
    // Closing has to release the player, not merely stop it.
    QVERIFY(dialog.GetPlayer() == nullptr);
    QVERIFY(recorder.Boxes().empty());
  }

  void unplayableFileSaysSoOnceAndStaysOpen() {
    uitest::MessageRecorder recorder;
    const fs::path junk = m_Samples / "junk.avi";
    testsupport::WriteWholeFile(junk, testsupport::PatternBytes(20000, 11));
    CPreviewVideoAudioDlg dialog;
    dialog.SetPath(junk.string());
    QTimer::singleShot(0, &dialog, [&] {
      // Whatever happens, the window closes, so a failure cannot hang the test.
      const auto closer = qScopeGuard([&] { dialog.close(); });
      // On timeout the macro returns from the lambda, and the scope guard then closes the dialog
      // so that exec() can end. Ten seconds replaces the macro's default of five.
      QTRY_VERIFY_WITH_TIMEOUT(dialog.FailureReported(), 10000);
      // Polling has stopped: a further second brings no second message.
      QTest::qWait(1500);
      QVERIFY(dialog.isVisible());
      dialog.close();
    });
    dialog.exec();
    QCOMPARE(recorder.Boxes().size(), size_t{1});
    QCOMPARE(recorder.Boxes()[0].text, UiString(kIdsPlayFailed));
    QCOMPARE(recorder.Boxes()[0].type & mb::kIconMask, mb::kIconError);
  }

  void previewRoadOverARealScan() {
    uitest::EmulatedDrive drive(0, uitest::GetSampleDisc().cue.string());
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::SelectFirstDrive(context));
    QVERIFY(uitest::QuickScan(context));
    TreeNode* root = context.GetShownTree()->GetRoot();
    uitest::MessageRecorder recorder;

    // The checks, in their order.
    QCOMPARE(CheckPreviewableNode(nullptr, nullptr), 0);
    TreeNode* folder = FindNode(root, "Documents");
    QVERIFY(folder);
    QCOMPARE(CheckPreviewableNode(nullptr, folder->node), 0);
    TreeNode* track = FindNode(root, "AudioTrack02.cda");
    QVERIFY(track);
    QCOMPARE(CheckPreviewableNode(nullptr, track->node), 0);
    TreeNode* readme = FindNode(root, "readme.txt");
    QVERIFY(readme);
    // A copy, so the size can be changed without touching the node in the scanned tree, which is
    // previewed for real further down.
    FileNode big = *readme->node;
    // The limit is inclusive: exactly kMaxPreviewBytes passes without a message, one byte more is
    // refused. Five checks therefore give four boxes, recorded in call order.
    big.size = kMaxPreviewBytes;
    QCOMPARE(CheckPreviewableNode(nullptr, &big), 1);
    big.size = kMaxPreviewBytes + 1;
    QCOMPARE(CheckPreviewableNode(nullptr, &big), 0);
    QCOMPARE(recorder.Boxes().size(), size_t{4});
    QCOMPARE(recorder.Boxes()[0].text, UiString(kIdsSelectPreviewFile));
    QCOMPARE(recorder.Boxes()[1].text, UiString(kIdsDirectoryNoPreview));
    QCOMPARE(recorder.Boxes()[2].text, UiString(kIdsAudioTrackNoPreview));
    QCOMPARE(recorder.Boxes()[3].text, UiString(kIdsFileTooLarge));

    // The text of a found file, from its temporary copy, which is gone afterwards.
    const size_t tempFiles = FilesIn(m_strTemp);
    QString shown;
    // The copy runs in its own progress window first; the text window is watched for
    // and closed once it shows the text.
    QTimer watcher;
    watcher.setInterval(20);
    connect(&watcher, &QTimer::timeout, [&] {
      // The cast gives null for the progress window, so those ticks do nothing. Empty text means
      // the dialog has not loaded yet, and the next tick tries again.
      auto* dialog = qobject_cast<CPreviewTextDlg*>(QApplication::activeModalWidget());
      if (!dialog || dialog->GetEditBox()->toPlainText().isEmpty()) return;
      // Copied before closing, because the dialog belongs to PreviewFoundFile and cannot be asked
      // once that call returns.
      shown = dialog->GetEditBox()->toPlainText();
      dialog->close();
    });
    watcher.start();
    QCOMPARE(PreviewFoundFile(nullptr, readme->node, kPreviewText), 1);
    QVERIFY(shown.startsWith(QStringLiteral("Orvane sample disc\n")));
    QCOMPARE(FilesIn(m_strTemp), tempFiles);
    // The node pointers above belong to the scanned tree, so it is cleared only after their last
    // use and while the emulated drive still exists.
    context.ClearTrees();
  }

 private:
  // Held by pointer so that it can be created in initTestCase and released in cleanupTestCase
  // instead of living as long as the test object.
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  testsupport::ScratchDir m_Samples;
  std::string m_strTemp;
};

QTEST_MAIN(PreviewWindowsTest)
#include "PreviewWindowsTest.moc"
