// Saving from a disc whose Joliet names are hostile ("..", ".", names with "/" and "\",
// an absolute name, a folder named "..", a name of 259 bytes): everything is written
// inside the chosen folder, under safe names, nothing is lost, and nothing appears
// beside the folder.
#include <QtTest>
#include <filesystem>
#include <set>

#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Save/SaveNames.h"
#include "ui/Save/SavingFileDlg.h"

namespace fs = std::filesystem;

class HostileNamesSaveTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { m_pScratch = std::make_unique<uitest::WritableScratch>(); }

  void cleanupTestCase() {
    GetRecoveryContext().ClearTrees();
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void hostileNamesNeverWriteOutsideTheFolder() {
    const fs::path image = m_Work / "hostile.iso";
    QCOMPARE(testsupport::RunCommand("python3 '" + testsupport::FixturePath("make_hostile_names_image.py").string() +
                                     "' '" + image.string() + "' >/dev/null 2>&1"),
             0);
    uitest::EmulatedDrive drive(0, image.string());
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::SelectFirstDrive(context));
    QVERIFY(uitest::QuickScan(context));
    KFileTree* tree = context.GetShownTree();
    tree->SetCheck(tree->GetRoot(), kCheckChecked);
    u64 bytes = 0;
    int count = 0;
    tree->GetSelectedTotals(&bytes, &count);
    QVERIFY(count >= 8);

    // The folder saved to lies in a sandbox of its own; the sandbox must hold nothing
    // else afterwards, however deep the names try to climb.
    const fs::path sandbox = m_Work / "sandbox" / "deeper";
    const fs::path out = sandbox / "out";
    fs::create_directories(out);
    uitest::MessageRecorder recorder;
    CSavingFileDlg dialog;
    dialog.SetDestinationFolder(out.string());
    QCOMPARE(dialog.Run(), 1);
    QVERIFY(dialog.GetFailures().empty());
    QCOMPARE(dialog.GetSavedCount(), count);

    std::set<std::string> beside;
    for (const auto& entry : fs::recursive_directory_iterator(m_Work / "sandbox")) {
      if (!entry.path().string().starts_with(out.string())) beside.insert(entry.path().string());
    }
    QCOMPARE(beside, (std::set<std::string>{sandbox.string()}));

    std::multiset<std::string> contents;
    bool sawLongName = false;
    int files = 0;
    const std::string root = fs::canonical(out).string() + "/";
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      QVERIFY(!entry.is_symlink());
      QVERIFY2(fs::canonical(entry.path()).string().starts_with(root), entry.path().c_str());
      const std::string name = entry.path().filename().string();
      QVERIFY(name != "." && name != ".." && name.size() <= kMaxNameBytes);
      if (!entry.is_regular_file()) continue;
      ++files;
      const auto data = testsupport::ReadWholeFile(entry.path());
      contents.insert(std::string(data.begin(), data.end()));
      if (name.size() > 200) {
        sawLongName = true;
        QVERIFY(name.ends_with(".txt"));
        QVERIFY(QString::fromStdString(name).toStdString() == name);  // whole UTF-8 characters
      }
    }
    QCOMPARE(files, count);
    QVERIFY(sawLongName);
    // Every file of the disc arrived (in the ISO9660 tree and in the Joliet tree).
    for (const char* text : {"HOSTILEDOTDOT", "HOSTILEDOT", "HOSTILESLASH.txt", "HOSTILEABSOLUTE.txt",
                             "HOSTILEBACKSLASH.txt", "inside the folder named ..", "plain"}) {
      QVERIFY2(contents.count(std::string("content of ") + text + "\n") >= 1, text);
    }
  }

 private:
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  testsupport::ScratchDir m_Work;
};

QTEST_MAIN(HostileNamesSaveTest)
#include "HostileNamesSaveTest.moc"
