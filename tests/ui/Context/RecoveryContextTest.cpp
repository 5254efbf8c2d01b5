// The recovery context over the sample disc in an emulated drive: devices, filters over
// trees from real scans, and the temporary copies previews open.
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "Kernel/DeviceManager/DeviceManager.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/TreeNode.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Context/TempCopy.h"

namespace fs = std::filesystem;

namespace {

// 2024-05-06 07:08:09 UTC, the time of every file on the sample disc, as 100 ns since 1601.
constexpr u64 kDiscTime = (1714979289ULL + 11644473600ULL) * 10000000ULL;
// A day in 100 ns units: 86,400 seconds of 10,000,000 each.
constexpr u64 kDay = 86400ULL * 10000000ULL;

// A multiset, because a name can occur in more than one folder and each occurrence counts. A leaf
// is a node that is neither a directory nor has children: an empty folder adds nothing, and a file
// with children is entered instead of listed. The root's own name is left out.
std::multiset<std::string> LeafNames(KFileTree* tree) {
  std::multiset<std::string> names;
  std::function<void(TreeNode*)> walk = [&](TreeNode* node) {
    for (TreeNode* child = KFileTree::FirstChild(node); child; child = KFileTree::NextSibling(child)) {
      if (child->node->IsDirectory() || KFileTree::FirstChild(child)) {
        walk(child);
      } else {
        names.insert(child->node->name);
      }
    }
  };
  walk(tree->GetRoot());
  return names;
}

// Depth first, the first match wins, null when there is none. The comparison is exact, so
// "beach.jpg" does not find the entry BEACH.JPG. Unlike LeafNames, it also accepts a node with
// children, provided it is no directory.
TreeNode* FindLeaf(KFileTree* tree, const std::string& name) {
  std::function<TreeNode*(TreeNode*)> walk = [&](TreeNode* node) -> TreeNode* {
    for (TreeNode* child = KFileTree::FirstChild(node); child; child = KFileTree::NextSibling(child)) {
      if (!child->node->IsDirectory() && name == child->node->name) return child;
      if (TreeNode* found = walk(child)) return found;
    }
    return nullptr;
  };
  return walk(tree->GetRoot());
}

// The defaults must let everything through: the filter settings in the tests start from here and
// change only the fields they are about.
FilterSettings ShowAll() { return FilterSettings{}; }

}  // namespace

// The tests work on one shared context, and the slots run in the order they stand in. Those that
// need a scan therefore select the drive and scan again instead of relying on the trees an earlier
// test left.
class RecoveryContextTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    m_pDrive = std::make_unique<uitest::EmulatedDrive>(0, uitest::GetSampleDisc().cue.string());
  }

  void cleanupTestCase() {
    // Undone in the reverse order of the set-up. The scratch folder goes last, so it is still
    // there while the shared objects are destroyed.
    m_pDrive.reset();
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void enumeratesEmulatedDrivesAndOneWithoutADisc() {
    uitest::EmulatedDrive second(1, uitest::GetSampleDisc().iso.string());
    // An empty image path makes a drive without a disc; it is still listed, with zero sectors.
    uitest::EmulatedDrive empty(2, "");
    CRecoveryContext& context = GetRecoveryContext();
    context.SelectDevice(1);
    QWidget parent;
    context.EnumerateDevices(&parent);
    KDeviceManager& devices = context.GetDeviceManager();
    QCOMPARE(devices.GetDeviceCount(), 3);
    QCOMPARE(context.GetSelectedDevice(), 1);  // enumeration keeps the choice
    // Drive letters follow the drive number from D: on, so number 2 is F:.
    QCOMPARE(devices.GetDeviceRecord(0)->drive, std::string("D:"));
    QCOMPARE(devices.GetDeviceRecord(2)->drive, std::string("F:"));
    QVERIFY(devices.GetDeviceRecord(0)->sectorCount > 0);
    QCOMPARE(devices.GetDeviceRecord(2)->sectorCount, u64{0});
    QVERIFY(devices.GetProgress() == GetNullProgress());  // not left on the gone window
    // Three devices have the indexes 0 to 2, so 3 is one past the end; it and -1 both give no
    // volume.
    context.SelectDevice(3);
    QVERIFY(context.GetSelectedVolume() == nullptr);
    context.SelectDevice(-1);
    QVERIFY(context.GetSelectedVolume() == nullptr);
  }

  void filtersAQuickScanByNameSizeAndDate() {
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::SelectFirstDrive(context));
    QVERIFY(uitest::QuickScan(context));
    const auto everything = LeafNames(context.GetFoundTree());
    // The data track lists its ISO9660 names and its Joliet names.
    QVERIFY(everything.count("beach.jpg") == 1);
    QVERIFY(everything.count("BEACH.JPG") == 1);
    QVERIFY(everything.count("AudioTrack02.cda") == 1);

    QCOMPARE(context.ApplyFilter(ShowAll()), 1);
    // A filter that excludes nothing shows the found tree itself, not a filtered copy.
    QCOMPARE(context.GetShownTree(), context.GetFoundTree());

    FilterSettings names = ShowAll();
    names.useName = 1;
    // Patterns ignore case and ? stands for one character: each pattern matches the Joliet and the
    // ISO9660 names, so two pictures and three letters give ten entries.
    names.patterns = {"*.JPG", "letter?.txt"};
    QCOMPARE(context.ApplyFilter(names), 1);
    QCOMPARE(context.GetShownTree(), context.GetFilteredTree());
    QCOMPARE(LeafNames(context.GetShownTree()),
             (std::multiset<std::string>{"beach.jpg", "sunset.jpg", "letter1.txt", "letter2.txt", "letter3.txt",
                                         "BEACH.JPG", "SUNSET.JPG", "LETTER1.TXT", "LETTER2.TXT", "LETTER3.TXT"}));

    FilterSettings noPatterns = ShowAll();
    // Filtering by name with an empty pattern list restricts nothing, rather than matching
    // nothing.
    noPatterns.useName = 1;
    context.ApplyFilter(noPatterns);
    QCOMPARE(LeafNames(context.GetShownTree()), everything);

    FilterSettings sizes = ShowAll();
    sizes.useSize = 1;
    sizes.minSize = 66;  // the three letters are 66 bytes: both ends inclusive
    sizes.maxSize = 66;
    context.ApplyFilter(sizes);
    QCOMPARE(LeafNames(context.GetShownTree()),
             (std::multiset<std::string>{"letter1.txt", "letter2.txt", "letter3.txt", "LETTER1.TXT", "LETTER2.TXT",
                                         "LETTER3.TXT"}));

    FilterSettings dates = ShowAll();
    dates.useDate = 1;
    dates.minTime = kDiscTime - kDay;
    dates.maxTime = kDiscTime;  // inclusive at the very time of the files
    context.ApplyFilter(dates);
    QVERIFY(LeafNames(context.GetShownTree()).count("readme.txt") == 1);
    dates.maxTime = kDiscTime - 10000000;  // a second before
    context.ApplyFilter(dates);
    QVERIFY(LeafNames(context.GetShownTree()).count("readme.txt") == 0);
    dates.dateKind = 1;  // another kind of date switches the test off
    context.ApplyFilter(dates);
    QVERIFY(LeafNames(context.GetShownTree()).count("readme.txt") == 1);

    FilterSettings none = ShowAll();
    none.showNormal = 0;
    none.showDeleted = 0;
    // With both kinds off nothing is left: the result is 0 and the shown tree has no root, so
    // LeafNames is not called on it.
    QCOMPARE(context.ApplyFilter(none), 0);
    QVERIFY(context.GetShownTree()->GetRoot() == nullptr);

    context.ClearTrees();
    QCOMPARE(context.GetShownTree(), context.GetFoundTree());
    QVERIFY(context.GetFoundTree()->GetRoot() == nullptr);
  }

  void lostFilesAndDeepScanHitsCountAsLostAndKeepTheirDates() {
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::SelectFirstDrive(context));
    QVERIFY(uitest::FullScan(context));
    const auto everything = LeafNames(context.GetFoundTree());
    QVERIFY2(everything.count("draft.txt") >= 1, "the deleted folder comes back in a Full Scan");

    FilterSettings lost = ShowAll();
    lost.showNormal = 0;
    context.ApplyFilter(lost);
    const auto lostNames = LeafNames(context.GetShownTree());
    bool deepScanHit = false;
    // rfind with position 0 looks at the start of the name only, so this is a starts-with test; |=
    // keeps a hit found earlier.
    for (const std::string& name : lostNames) deepScanHit |= name.rfind("Recoverd_", 0) == 0;
    QVERIFY2(deepScanHit, "Deep Scan hits are lost files");

    FilterSettings normal = ShowAll();
    normal.showDeleted = 0;
    context.ApplyFilter(normal);
    for (const std::string& name : LeafNames(context.GetShownTree())) {
      QVERIFY2(name.rfind("Recoverd_", 0) != 0, name.c_str());
    }

    // A date range that excludes every dated file keeps the Deep Scan hits: their time
    // field holds a start sector.
    FilterSettings dates = lost;
    dates.useDate = 1;
    // The range lies 100 to 200 ns after the start of 1601, where no file on the disc is dated.
    dates.minTime = 1;
    dates.maxTime = 2;
    context.ApplyFilter(dates);
    const auto dated = LeafNames(context.GetShownTree());
    // Without this the loop below would pass on an empty set.
    QVERIFY(!dated.empty());
    for (const std::string& name : dated) QVERIFY2(name.rfind("Recoverd_", 0) == 0, name.c_str());
  }

  void temporaryCopiesArePrivateAndNeverCollide() {
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::SelectFirstDrive(context));
    QVERIFY(uitest::QuickScan(context));
    TreeNode* leaf = FindLeaf(context.GetFoundTree(), "beach.jpg");
    QVERIFY(leaf);
    const auto expected = testsupport::ReadWholeFile(uitest::GetSampleDisc().source / "Pictures/Holiday/beach.jpg");

    std::string first, second;
    QCOMPARE(context.RecoverFileToTempFile(leaf->node, &first, false), 1);
    QCOMPARE(context.RecoverFileToTempFile(leaf->node, &second, false), 1);
    QVERIFY(first != second);  // two copies in the same millisecond are both kept
    QCOMPARE(testsupport::ReadWholeFile(first), expected);
    QCOMPARE(testsupport::ReadWholeFile(second), expected);

    const fs::path folder = fs::path(first).parent_path();
    QCOMPARE(folder, m_pScratch->path() / "temp");
    struct stat info {};
    // lstat does not follow links, so a link in the folder's place would show its own mode and not
    // that of its target. The mask keeps the permission bits: 0700 is access for the owner alone.
    QCOMPARE(::lstat(folder.c_str(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);

    std::string withWindow;
    QCOMPARE(context.RecoverFileToTempFile(leaf->node, &withWindow, true), 1);
    QCOMPARE(testsupport::ReadWholeFile(withWindow), expected);
    // The copies are all the folder holds: no lock file stays beside them.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().string());
    QCOMPARE(names, (std::set<std::string>{first, second, withWindow}));
  }

  void aCopyWaitsWhileAnotherHoldsTheFolder() {
    const std::string folder = CRecoveryContext::GetTempFolder();
    QVERIFY(!folder.empty());
    // Atomic because the second thread writes it while this one reads.
    std::atomic<bool> secondHeld{false};
    std::thread second;
    {
      // The lock has a scope of its own: it must be released before the join, or the second thread
      // would wait for it and the join would never return. The thread is declared outside so that
      // it can outlast the lock.
      tempcopy::CopyLock first(folder);
      QVERIFY(first.IsHeld());
      second = std::thread([&] {
        tempcopy::CopyLock lock(folder);
        secondHeld = lock.IsHeld();
      });
      // Gives the second thread time to start and reach the lock.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      QVERIFY(!secondHeld);
    }
    second.join();
    QVERIFY(secondHeld);
  }

  void aPlantedLinkAsTheTemporaryFolderIsRefused() { plantedLinkIsRefused(); }

  void aFileAlreadyAtTheTickNameIsNeverTouched() {
    const std::string folder = CRecoveryContext::GetTempFolder();
    QVERIFY(!folder.empty());
    const std::string taken = tempcopy::FreeCopyPath(folder, 4242);
    testsupport::WriteWholeFile(taken, std::string("not the program's"));
    // The same tick again, with its first name now taken, must give another path.
    const std::string next = tempcopy::FreeCopyPath(folder, 4242);
    QVERIFY(next != taken);
    QCOMPARE(testsupport::ReadWholeFile(taken).size(), size_t{17});
    fs::remove(taken);
  }

  void programAndResultFolders() {
    QVERIFY(!CRecoveryContext::GetProgramFolder().empty());
    QVERIFY(CRecoveryContext::GetProgramFolder().back() != '/');
    QCOMPARE(CRecoveryContext::GetResumeFolder(), (m_pScratch->path() / "ResumeRecovery").string());
  }

 private:
  void plantedLinkIsRefused() {
    // While it lives, this second scratch stands in for m_pScratch; programAndResultFolders, which
    // runs later, counts on the first being back in force.
    uitest::WritableScratch other;
    testsupport::ScratchDir elsewhere;
    fs::create_directory_symlink(elsewhere.path(), other.path() / "temp");
    QVERIFY(CRecoveryContext::GetTempFolder().empty());
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::SelectFirstDrive(context));
    QVERIFY(uitest::QuickScan(context));
    // Filled beforehand, so that finding it empty proves the failed call cleared it.
    std::string path = "unchanged";
    QCOMPARE(context.RecoverFileToTempFile(FindLeaf(context.GetFoundTree(), "readme.txt")->node, &path, false), 0);
    QVERIFY(path.empty());
    // Nothing may have been written through the link into the folder it points to.
    QVERIFY(fs::is_empty(elsewhere.path()));
  }

  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::unique_ptr<uitest::EmulatedDrive> m_pDrive;
};

QTEST_MAIN(RecoveryContextTest)
#include "RecoveryContextTest.moc"
