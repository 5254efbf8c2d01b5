// Saving found files from a real scan of the sample disc in an emulated drive: the
// saved tree byte for byte, numbered names beside existing files and folders that stay
// untouched, cancel, files that cannot be written (listed at the end, nothing partial
// left) and a full disk (saving stops and says which file).
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Save/SaveCommand.h"
#include "ui/Save/SaveSettingDlg.h"
#include "ui/Save/SavingFileDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace fs = std::filesystem;
using uitest::FindNode;
using Bytes = std::vector<uint8_t>;

namespace {

// Every regular file below folder, by its path relative to folder.
std::map<std::string, Bytes> FilesBelow(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = testsupport::ReadWholeFile(entry.path());
    }
  }
  return files;
}

// The source file a saved file came from: its path below the track and reader folders
// (Track01/ORVTEST(Joliet)/...) found in the disc's source tree, ignoring case (the
// ISO9660 names are upper case); empty when there is none (audio tracks).
fs::path SourceOf(const std::string& saved) {
  static const std::map<QString, fs::path> sources = [] {
    std::map<QString, fs::path> map;
    const fs::path root = uitest::GetSampleDisc().source;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) map[QString::fromStdString(fs::relative(entry.path(), root).string()).toUpper()] = entry.path();
    }
    return map;
  }();
  const fs::path relative(saved);
  auto it = relative.begin();
  fs::path rest;
  for (int skip = 0; it != relative.end() && skip < 2; ++skip) ++it;
  for (; it != relative.end(); ++it) rest /= *it;
  const auto found = sources.find(QString::fromStdString(rest.string()).toUpper());
  return found == sources.end() ? fs::path() : found->second;
}

// Runs a save of what is checked into folder; answers come from the recorder.
int Save(const fs::path& folder, CSavingFileDlg* dialog = nullptr) {
  CSavingFileDlg own;
  CSavingFileDlg* saving = dialog ? dialog : &own;
  saving->SetDestinationFolder(folder.string());
  return saving->Run();
}

}  // namespace

class SavingFileDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::StartOnSampleDisc(context, uitest::SampleScan::kQuick, &m_pScratch, &m_pDrive));
    m_pTree = context.GetShownTree();
    QVERIFY(m_pTree && m_pTree->GetRoot());
  }

  void cleanupTestCase() {
    m_pDrive.reset();
    GetRecoveryContext().ClearTrees();
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void init() { m_pTree->SetCheck(m_pTree->GetRoot(), kCheckChecked); }

  void savesEveryCheckedFileByteForByte() {
    uitest::MessageRecorder recorder;
    const fs::path out = m_Out / "all";
    fs::create_directories(out);
    CSavingFileDlg dialog;
    QCOMPARE(Save(out, &dialog), 1);
    u64 bytes = 0;
    int count = 0;
    m_pTree->GetSelectedTotals(&bytes, &count);
    QCOMPARE(dialog.GetSelectedCount(), count);
    QCOMPARE(dialog.GetSavedCount(), count);
    QVERIFY(dialog.GetFailures().empty());
    const auto saved = FilesBelow(out);
    QCOMPARE(static_cast<int>(saved.size()), count);
    int compared = 0;
    for (const auto& [name, content] : saved) {
      const fs::path source = SourceOf(name);
      if (source.empty()) continue;  // audio tracks are written as WAV files
      QVERIFY2(content == testsupport::ReadWholeFile(source), name.c_str());
      ++compared;
    }
    // Every file of the disc's last session (Old was deleted), in the ISO9660 and in
    // the Joliet tree, was compared.
    QVERIFY2(compared >= 24, qPrintable(QString::number(compared)));
    QCOMPARE(recorder.Boxes().size(), size_t{1});
    QCOMPARE(recorder.Boxes()[0].text,
             UiString(kIdsSaved).replace(QStringLiteral("%s"), QString::fromStdString(out.string())));
    QCOMPARE(recorder.Boxes()[0].type & mb::kIconMask, mb::kIconInformation);
    QCOMPARE(dialog.GetOverallBar()->value(), count);
  }

  void takenNamesAreNumberedAndNeverReplaced() {
    uitest::MessageRecorder recorder;
    const fs::path out = m_Out / "again";
    fs::create_directories(out);
    QCOMPARE(Save(out), 1);
    const auto first = FilesBelow(out);
    // A second save into the same folder numbers the top folders and writes the same
    // bytes below them; nothing of the first save changes.
    QCOMPARE(Save(out), 1);
    const auto both = FilesBelow(out);
    QCOMPARE(both.size(), first.size() * 2);
    for (const auto& [name, content] : first) {
      QVERIFY(both.at(name) == content);
      const fs::path relative(name);
      const std::string top = relative.begin()->string();
      const fs::path numbered = fs::path(top + "(1)") / fs::relative(relative, top);
      QVERIFY2(both.count(numbered.string()) && both.at(numbered.string()) == content, numbered.c_str());
    }
  }

  void numberedFileBesideTakenNamesWhenEveryFolderNameIsTaken() {
    uitest::MessageRecorder recorder;
    // Only readme.txt is checked.
    m_pTree->SetCheck(m_pTree->GetRoot(), kCheckUnchecked);
    TreeNode* readme = FindNode(m_pTree->GetRoot(), "readme.txt");
    QVERIFY(readme);
    m_pTree->SetCheck(readme, kCheckChecked);
    std::vector<std::string> chain;
    for (TreeNode* n = readme->parent; n && n->parent; n = n->parent) chain.insert(chain.begin(), n->node->name);
    const fs::path out = m_Out / "taken";
    // Every folder on the way exists with all 99 numbered names, so the existing ones
    // are used; readme.txt and readme(1).txt exist there.
    fs::path folder = out;
    for (const std::string& name : chain) {
      folder /= name;
      fs::create_directories(folder);
      for (int n = 1; n <= 99; ++n) fs::create_directories(folder.string() + "(" + std::to_string(n) + ")");
    }
    testsupport::WriteWholeFile(folder / "readme.txt", std::string("first"));
    testsupport::WriteWholeFile(folder / "readme(1).txt", std::string("second"));
    QCOMPARE(Save(out), 1);
    QCOMPARE(testsupport::ReadWholeFile(folder / "readme.txt"), (Bytes{'f', 'i', 'r', 's', 't'}));
    QCOMPARE(testsupport::ReadWholeFile(folder / "readme(1).txt"), (Bytes{'s', 'e', 'c', 'o', 'n', 'd'}));
    QCOMPARE(testsupport::ReadWholeFile(folder / "readme(2).txt"),
             testsupport::ReadWholeFile(uitest::GetSampleDisc().source / "Documents" / "readme.txt"));

    // With readme(2) to readme(99) taken as well the file is not saved, and the end
    // says so, naming it.
    for (int n = 3; n <= 99; ++n) testsupport::WriteWholeFile(folder / ("readme(" + std::to_string(n) + ").txt"), "x");
    recorder.Clear();
    CSavingFileDlg dialog;
    QCOMPARE(Save(out, &dialog), 1);
    QCOMPARE(dialog.GetSavedCount(), 0);
    QCOMPARE(dialog.GetFailures().size(), size_t{1});
    QCOMPARE(dialog.GetFailures()[0].path, (folder / "readme.txt").string());
    QCOMPARE(recorder.Boxes().size(), size_t{1});
    QVERIFY(recorder.Boxes()[0].text.contains(QString::fromStdString((folder / "readme.txt").string())));
    QVERIFY(!fs::exists(folder / "readme(100).txt"));
  }

  void cancelAskedAndAnsweredStopsWithCompleteFilesOnly() {
    // The first answer is No (saving goes on), the second Yes.
    uitest::MessageRecorder recorder(mb::kIdYes);
    recorder.Answer(mb::kIdNo);
    const fs::path out = m_Out / "cancel";
    fs::create_directories(out);
    CSavingFileDlg dialog;
    int clicks = 0;
    // Cancel is clicked once events go through, after the walk has started.
    QTimer::singleShot(0, &dialog, [&] {
      ++clicks;
      QTest::mouseClick(dialog.GetCancelButton(), Qt::LeftButton);
      QTimer::singleShot(0, &dialog, [&] {
        ++clicks;
        QTest::mouseClick(dialog.GetCancelButton(), Qt::LeftButton);
      });
    });
    QCOMPARE(Save(out, &dialog), 0);
    QCOMPARE(clicks, 2);
    QCOMPARE(recorder.Boxes().size(), size_t{2});
    QCOMPARE(recorder.Boxes()[0].text, UiString(kIdsConfirmCancelSave));
    QCOMPARE(recorder.Boxes()[0].type, mb::kYesNo | mb::kIconQuestion);
    u64 bytes = 0;
    int count = 0;
    m_pTree->GetSelectedTotals(&bytes, &count);
    QVERIFY(dialog.GetSavedCount() < count);
    // What is there is whole.
    const auto saved = FilesBelow(out);
    QCOMPARE(static_cast<int>(saved.size()), dialog.GetSavedCount());
    for (const auto& [name, content] : saved) {
      const fs::path source = SourceOf(name);
      if (!source.empty()) QVERIFY2(content == testsupport::ReadWholeFile(source), name.c_str());
    }
  }

  void closeBoxAsksOnce() {
    uitest::MessageRecorder recorder(mb::kIdYes);
    const fs::path out = m_Out / "close";
    fs::create_directories(out);
    CSavingFileDlg dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    QCOMPARE(Save(out, &dialog), 0);
    QCOMPARE(recorder.Boxes().size(), size_t{1});
    QCOMPARE(recorder.Boxes()[0].text, UiString(kIdsConfirmCancelSave));
  }

  void filesTooLargeToWriteAreListedAndLeaveNothingBehind() {
    // A file-size limit of 4 KiB for this process: larger files fail part-way (EFBIG),
    // the others are saved.
    uitest::MessageRecorder recorder;
    const fs::path out = m_Out / "limited";
    fs::create_directories(out);
    struct rlimit old {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    limit.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    CSavingFileDlg dialog;
    const int result = Save(out, &dialog);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(result, 1);

    std::map<std::string, u64> sizes;
    std::function<void(TreeNode*, const fs::path&)> walk = [&](TreeNode* node, const fs::path& at) {
      for (TreeNode* c = KFileTree::FirstChild(node); c; c = KFileTree::NextSibling(c)) {
        if (c->node->IsDirectory()) {
          walk(c, at / c->node->name);
        } else {
          sizes[(at / c->node->name).string()] = static_cast<u64>(c->node->size);
        }
      }
    };
    walk(m_pTree->GetRoot(), out);
    int large = 0;
    for (const auto& [path, size] : sizes) large += size > 4096 ? 1 : 0;
    QVERIFY(large > 0);
    QCOMPARE(static_cast<int>(dialog.GetFailures().size()), large);
    QCOMPARE(dialog.GetSavedCount(), static_cast<int>(sizes.size()) - large);
    for (const auto& failure : dialog.GetFailures()) {
      QVERIFY2(!fs::exists(failure.path), failure.path.c_str());
      QVERIFY(recorder.Boxes().back().text.contains(QString::fromStdString(failure.path)));
    }
    QCOMPARE(recorder.Boxes().size(), size_t{1});
    QCOMPARE(recorder.Boxes()[0].type & mb::kIconMask, mb::kIconWarning);
    for (const auto& [name, content] : FilesBelow(out)) {
      const fs::path source = SourceOf(name);
      if (!source.empty()) QVERIFY2(content == testsupport::ReadWholeFile(source), name.c_str());
    }
  }

  void fullDiskStopsAndNamesTheFile() {
    // A 48 KiB tmpfs in a mount namespace of this process's own.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      QSKIP("no mount namespace here (needs CAP_SYS_ADMIN)");
    }
    const fs::path out = m_Out / "tmpfs";
    fs::create_directories(out);
    QCOMPARE(mount("tmpfs", out.c_str(), "tmpfs", 0, "size=48k"), 0);
    uitest::MessageRecorder recorder;
    CSavingFileDlg dialog;
    QCOMPARE(Save(out, &dialog), 0);
    QVERIFY(dialog.StoppedOnFullDisk());
    QVERIFY(!dialog.GetFailures().empty());
    const std::string full = dialog.GetFailures().back().path;
    // The file that did not fit is gone; what was saved before it is whole.
    QVERIFY(!fs::exists(full));
    const auto saved = FilesBelow(out);
    umount2(out.c_str(), MNT_DETACH);
    QCOMPARE(static_cast<int>(saved.size()), dialog.GetSavedCount());
    QVERIFY(dialog.GetSavedCount() > 0);
    for (const auto& [name, content] : saved) {
      const fs::path source = SourceOf(name);
      if (!source.empty()) QVERIFY2(content == testsupport::ReadWholeFile(source), name.c_str());
    }
    QCOMPARE(dialog.GetFailures().back().error, 112);
    QCOMPARE(recorder.Boxes().size(), size_t{1});
    QVERIFY(recorder.Boxes()[0].text.contains(QStringLiteral("disk is full")));
    QVERIFY(recorder.Boxes()[0].text.contains(QString::fromStdString(full)));
    QCOMPARE(recorder.Boxes()[0].type & mb::kIconMask, mb::kIconError);
  }

  void settingDialogRefusesWhatCannotWork() {
    uitest::MessageRecorder recorder;
    CSaveSettingDlg setting;
    setting.SetSelectedTotals(1000, 2);
    setting.show();
    // Empty, missing and a file in place of a folder.
    setting.GetPathEdit()->clear();
    QTest::mouseClick(setting.GetOkButton(), Qt::LeftButton);
    setting.GetPathEdit()->setText(QString::fromStdString((m_Out / "missing").string()));
    QTest::mouseClick(setting.GetOkButton(), Qt::LeftButton);
    const fs::path file = m_Out / "a-file";
    testsupport::WriteWholeFile(file, std::string("x"));
    setting.GetPathEdit()->setText(QString::fromStdString(file.string()));
    QTest::mouseClick(setting.GetOkButton(), Qt::LeftButton);
    // Far more than any disk holds.
    setting.SetSelectedTotals(~u64{0} >> 2, 1);
    setting.GetPathEdit()->setText(QString::fromStdString(m_Out.path().string()));
    QVERIFY(setting.GetRequiredBytes() > setting.GetFreeBytes());
    QTest::mouseClick(setting.GetOkButton(), Qt::LeftButton);
    QCOMPARE(recorder.Boxes().size(), size_t{4});
    QCOMPARE(recorder.Boxes()[0].text, UiString(kIdsPleaseSelectFolder));
    QCOMPARE(recorder.Boxes()[1].text, UiString(kIdsPathNotExist));
    QCOMPARE(recorder.Boxes()[2].text, UiString(kIdsPathNotExist));
    QCOMPARE(recorder.Boxes()[3].text, UiString(kIdsNotEnoughSpace));
    QVERIFY(setting.isVisible());
    // What fits is accepted; required = bytes + 4096 per file.
    setting.SetSelectedTotals(1000, 2);
    QCOMPARE(setting.GetRequiredBytes(), u64{1000 + 2 * 4096});
    QVERIFY(setting.GetFreeBytes() > 0);
    QVERIFY(!setting.findChild<QLabel*>(QStringLiteral("freeSpaceText"))->text().isEmpty());
    QTest::mouseClick(setting.GetOkButton(), Qt::LeftButton);
    QCOMPARE(setting.result(), int(QDialog::Accepted));
    QCOMPARE(setting.GetDestinationPath(), m_Out.path().string());
    // A folder still to be made is measured on the part that exists.
    QCOMPARE(CSaveSettingDlg::MeasuredFolder((m_Out / "not" / "yet").string()), m_Out.path().string());
    QCOMPARE(CSaveSettingDlg::MeasuredFolder(""), std::string());
  }

  void saveCommandRefusesWithoutCheckedFilesThenRunsBothDialogs() {
    uitest::MessageRecorder recorder;
    std::string last = (m_Out / "command").string();
    fs::create_directories(last);
    m_pTree->SetCheck(m_pTree->GetRoot(), kCheckUnchecked);
    QCOMPARE(RunSaveCommand(nullptr, &last), 0);
    QCOMPARE(recorder.Boxes().back().text, UiString(kIdsSelectFiles));
    m_pTree->SetCheck(m_pTree->GetRoot(), kCheckChecked);
    recorder.Clear();
    // The path dialog opens on the last folder; OK is clicked on it.
    QTimer::singleShot(0, [] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* setting = qobject_cast<CSaveSettingDlg*>(w); setting && setting->isVisible()) {
          QTest::mouseClick(setting->GetOkButton(), Qt::LeftButton);
        }
      }
    });
    QCOMPARE(RunSaveCommand(nullptr, &last), 1);
    QCOMPARE(last, (m_Out / "command").string());
    QVERIFY(!FilesBelow(last).empty());
    QCOMPARE(recorder.Boxes().size(), size_t{1});
  }

 private:
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::unique_ptr<uitest::EmulatedDrive> m_pDrive;
  testsupport::ScratchDir m_Out;
  KFileTree* m_pTree = nullptr;
};

QTEST_MAIN(SavingFileDlgTest)
#include "SavingFileDlgTest.moc"
