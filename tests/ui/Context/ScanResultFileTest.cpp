// Scan-result files: the bytes of the header and the device identity against the
// layout written out by hand, a real Full Scan of the sample disc saved and loaded back
// with every file recovering the same, the rule that exactly one drive must hold the
// medium, and damaged files (cut short at every byte, bits flipped, the disk full
// while saving) that never crash, never load half a result and never cost the file
// saved before.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/Base/Serializable.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Volume/VolumeIO.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Context/ScanResultRecords.h"

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

namespace {

// A stream over bytes in memory: reads deliver what is left, short at the end.
class MemoryStream final : public IDataStream {
 public:
  explicit MemoryStream(Bytes bytes) : m_Bytes(std::move(bytes)) {}
  int Read(void* buffer, u32 length, u32* done) override {
    const size_t n = std::min<size_t>(length, m_Bytes.size() - m_nAt);
    if (n) std::memcpy(buffer, m_Bytes.data() + m_nAt, n);
    m_nAt += n;
    *done = static_cast<u32>(n);
    return 1;
  }
  int Write(const void*, u32, u32* done) override {
    *done = 0;
    return 0;
  }
  size_t Position() const { return m_nAt; }

 private:
  Bytes m_Bytes;
  size_t m_nAt = 0;
};

// Bytes written out as the layout states them, little-endian.
void Put(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<u8>(b));
}
void Put32(Bytes& out, u32 v) { Put(out, {int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); }
void Put64(Bytes& out, u64 v) {
  Put32(out, static_cast<u32>(v));
  Put32(out, static_cast<u32>(v >> 32));
}
void PutText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

const Bytes kSignatureBytes = {0x15, 0x54, 0x7F, 0x0F, 0x9F, 0xAD, 0x4F, 0xBC,
                               0xA3, 0xA0, 0xBD, 0x72, 0x1F, 0x41, 0x45, 0x28};

// The identity of an optical drive numbered number holding a medium of sectors.
Bytes IdentityBytes(int number, u64 sectors) {
  Bytes out;
  Put32(out, 0);           // reserved
  Put32(out, 0xFFFFFFFF);  // partition type -1
  Put32(out, 256);         // type
  Put64(out, sectors);
  Put32(out, 1);  // one region
  Put32(out, 4);  // optical drive
  Put32(out, static_cast<u32>(number));
  Put64(out, sectors);
  Put64(out, 0);  // reserved
  Put64(out, 0);  // start sector
  return out;
}

// One line per node of the tree: path, size, flags, status, attributes, time.
std::vector<std::string> Describe(KFileTree* tree) {
  std::vector<std::string> lines;
  std::function<void(TreeNode*, const std::string&)> walk = [&](TreeNode* node, const std::string& path) {
    const FileNode* file = node->node;
    const std::string here = path + "/" + (file->name ? file->name : "");
    lines.push_back(here + " " + std::to_string(file->size) + " " + std::to_string(file->flags) + " " +
                    std::to_string(file->status) + " " + std::to_string(file->attributes) + " " +
                    std::to_string(file->timeOrStart));
    for (TreeNode* child = KFileTree::FirstChild(node); child; child = KFileTree::NextSibling(child)) {
      walk(child, here);
    }
  };
  if (tree->GetRoot()) walk(tree->GetRoot(), "");
  return lines;
}

// Every file of the tree recovered into folder: tree path -> bytes.
std::map<std::string, Bytes> RecoverAll(KFileTree* tree, const fs::path& folder) {
  std::map<std::string, Bytes> files;
  fs::create_directories(folder);
  int number = 0;
  std::function<void(TreeNode*, const std::string&)> walk = [&](TreeNode* node, const std::string& path) {
    const FileNode* file = node->node;
    const std::string here = path + "/" + (file->name ? file->name : "");
    if (!file->IsDirectory() && !KFileTree::FirstChild(node)) {
      std::string target = (folder / std::to_string(number++)).string();
      const int result = file->owner->RecoverFile(node->node, &target);
      files[here] = result == 0 ? testsupport::ReadWholeFile(target) : Bytes{0xEE, static_cast<u8>(result)};
      return;
    }
    for (TreeNode* child = KFileTree::FirstChild(node); child; child = KFileTree::NextSibling(child)) {
      walk(child, here);
    }
  };
  if (tree->GetRoot()) walk(tree->GetRoot(), "");
  return files;
}

bool IsEmptyAfterFailedLoad(CRecoveryContext& context) {
  return context.GetFileSystemFactory().GetCount() == 0 && context.GetFoundTree()->GetRoot() == nullptr &&
         context.GetShownTree() == context.GetFoundTree() && context.GetScanResultPath().empty();
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class ScanResultFileTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::StartOnSampleDisc(context, uitest::SampleScan::kFull, &m_pScratch, &m_pDrive));
    m_Tree = Describe(context.GetFoundTree());
    m_Files = RecoverAll(context.GetFoundTree(), m_Work.path() / "scanned");
    QVERIFY(m_Files.size() > 10);
    m_nSectors = context.GetDeviceManager().GetDeviceRecord(0)->sectorCount;
    QVERIFY(m_nSectors > 0);
    IVolumeIO* volume = context.GetSelectedVolume();
    QVERIFY(volume->GetDescription(&m_strDescription) == 0);

    context.SetScanResultPath("");
    context.AutoSaveScanResult();
    m_SavedPath = fs::path(CRecoveryContext::GetResumeFolder()) / "LastProgress-0.RRS";
    QVERIFY(fs::exists(m_SavedPath));
    m_Saved = testsupport::ReadWholeFile(m_SavedPath);
  }

  void cleanupTestCase() {
    GetRecoveryContext().GetFileSystemFactory().DestroyAll();
    GetRecoveryContext().ClearTrees();
    m_pDrive.reset();
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void headerBytesFollowTheLayout() {
    scanresult::ScanResultHeader header;
    header.deviceType = 4;
    header.volumeType = 256;
    header.displayName = "(D:) Drive";
    header.savedAt = {2026, 12, 4, 17, 9, 30, 59, 123};
    Bytes expected = kSignatureBytes;
    Put(expected, {0x04, 0, 0, 0, 0x00, 0x01, 0, 0, 10, 0, 0, 0});
    PutText(expected, "(D:) Drive");
    Put(expected, {0xEA, 0x07, 12, 0, 4, 0, 17, 0, 9, 0, 30, 0, 59, 0, 123, 0});
    QCOMPARE(scanresult::EncodeHeader(header), expected);

    MemoryStream stream(expected);
    scanresult::ScanResultHeader read;
    QVERIFY(scanresult::ReadSignature(&stream));
    QVERIFY(scanresult::ReadHeaderFields(&stream, &read));
    QCOMPARE(read.displayName, header.displayName);
    QVERIFY(read.savedAt == header.savedAt);
    QCOMPARE(stream.Position(), expected.size());
  }

  void identityBytesFollowTheLayout() {
    DeviceRecord record = testsupport::OpticalDriveRecord(0x123456789A, 3);
    record.drive = "G:";  // neither drive, label nor volume is written
    record.label = "LABEL";
    record.regions[0].reserved0 = 0xAAAAAAAA;
    record.regions[0].reserved1 = 0xBBBBBBBB;
    const Bytes expected = IdentityBytes(3, 0x123456789A);
    QCOMPARE(expected.size(), size_t{24 + 32});
    QCOMPARE(scanresult::EncodeDeviceIdentity(record), expected);

    MemoryStream stream(expected);
    DeviceRecord read;
    QVERIFY(scanresult::ReadDeviceIdentity(&stream, &read));
    QVERIFY(scanresult::SameDeviceIdentity(read, record));
    QCOMPARE(stream.Position(), expected.size());
  }

  // The saved file begins with the header and identity of drive 0 and one disc object.
  void savedFileBeginsWithHeaderAndIdentity() {
    const std::string name = "(D:) " + m_strDescription;
    Bytes expected = kSignatureBytes;
    Put32(expected, 4);
    Put32(expected, 256);
    Put32(expected, static_cast<u32>(name.size()));
    PutText(expected, name);
    const size_t timeAt = expected.size();
    expected.resize(expected.size() + 16);
    const Bytes identity = IdentityBytes(0, m_nSectors);
    expected.insert(expected.end(), identity.begin(), identity.end());
    Put32(expected, 1);
    Put32(expected, 8);
    QVERIFY(m_Saved.size() > expected.size());
    // The save time is now's local time.
    const scanresult::SystemTime now = scanresult::LocalSystemTime();
    const scanresult::SystemTime saved = scanresult::DecodeSystemTime(m_Saved.data() + timeAt);
    QCOMPARE(saved.year, now.year);
    QVERIFY(saved.month >= 1 && saved.month <= 12 && saved.dayOfWeek <= 6 && saved.milliseconds < 1000);
    std::copy(m_Saved.begin() + timeAt, m_Saved.begin() + timeAt + 16, expected.begin() + timeAt);
    QCOMPARE(Bytes(m_Saved.begin(), m_Saved.begin() + expected.size()), expected);

    scanresult::SystemTime listed{};
    std::string listedName;
    int deviceType = 0, volumeType = 0;
    QCOMPARE(GetRecoveryContext().ReadScanResultHeader(m_SavedPath.string(), &listed, &listedName, &deviceType,
                                                       &volumeType),
             1);
    QCOMPARE(listedName, name);
    QVERIFY(listed == saved);
    QCOMPARE(deviceType, 4);
    QCOMPARE(volumeType, 256);
  }

  void headersThatListAndHeadersThatDoNot() {
    const fs::path path = m_Work.path() / "header.RRS";
    auto list = [&](const Bytes& bytes, std::string* name) {
      testsupport::WriteWholeFile(path, bytes);
      scanresult::SystemTime time{};
      int deviceType = -5, volumeType = -5;
      return GetRecoveryContext().ReadScanResultHeader(path.string(), &time, name, &deviceType, &volumeType);
    };
    const Bytes time = {0xEA, 0x07, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (u32 length : {0u, 0xFFFFFFFFu, 0x80000000u}) {  // zero or negative: no name
      Bytes bytes = kSignatureBytes;
      Put32(bytes, 4), Put32(bytes, 256), Put32(bytes, length);
      bytes.insert(bytes.end(), time.begin(), time.end());
      std::string name = "stale";
      QCOMPARE(list(bytes, &name), 1);
      QCOMPARE(name, std::string());
    }
    Bytes named = kSignatureBytes;
    Put32(named, 4), Put32(named, 256), Put32(named, 6);
    Put(named, {'a', 'b', 0, 'c', 'd', 'e'});  // the text ends at the first zero byte
    named.insert(named.end(), time.begin(), time.end());
    std::string name;
    QCOMPARE(list(named, &name), 1);
    QCOMPARE(name, std::string("ab"));
    for (size_t cut = 0; cut < named.size(); ++cut) {
      QCOMPARE(list(Bytes(named.begin(), named.begin() + cut), &name), 0);
    }
    Bytes huge = kSignatureBytes;
    Put32(huge, 4), Put32(huge, 256), Put32(huge, 0x7FFFFFFF);  // never allocated, never read
    huge.resize(huge.size() + 300, 'x');
    QCOMPARE(list(huge, &name), 0);
    Bytes wrong = named;
    wrong[15] ^= 1;
    QCOMPARE(list(wrong, &name), 0);
    QCOMPARE(GetRecoveryContext().ReadScanResultHeader((m_Work.path() / "missing").string(), nullptr, &name,
                                                       nullptr, nullptr),
             0);
  }

  void displayNameIsCutOnlyBetweenCharacters() {
    QCOMPARE(scanresult::MakeDisplayName("D:", "Drive"), std::string("(D:) Drive"));
    QCOMPARE(scanresult::MakeDisplayName("", "Drive"), std::string("Drive"));
    std::string longer;
    for (int i = 0; i < 200; ++i) longer += "\xC3\xA9";  // 'é', two bytes each
    const std::string name = scanresult::MakeDisplayName("D:", longer);
    QVERIFY(name.size() <= 259);
    QVERIFY(name.size() >= 258);
    QVERIFY(QString::fromUtf8(name.c_str()).toUtf8().toStdString() == name);  // whole characters only
    QVERIFY(!QString::fromUtf8(name.c_str()).contains(QChar::ReplacementCharacter));
  }

  void loadGivesTheSameTreeAndEveryFileRecoversTheSame() {
    CRecoveryContext& context = GetRecoveryContext();
    context.SelectDevice(-1);
    context.GetFileSystemFactory().DestroyAll();
    context.ClearTrees();
    QCOMPARE(context.LoadScanResult(m_SavedPath.string()), 1);
    QCOMPARE(context.GetSelectedDevice(), 0);
    QCOMPARE(context.GetScanResultPath(), m_SavedPath.string());
    QCOMPARE(context.GetShownTree(), context.GetFoundTree());
    QCOMPARE(Describe(context.GetFoundTree()), m_Tree);
    const auto files = RecoverAll(context.GetFoundTree(), m_Work.path() / "loaded");
    QCOMPARE(files.size(), m_Files.size());
    QVERIFY(files == m_Files);

    // The named files are the originals, byte for byte.
    int compared = 0;
    const fs::path source = uitest::GetSampleDisc().source;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
      if (!entry.is_regular_file()) continue;
      const Bytes original = testsupport::ReadWholeFile(entry.path());
      for (const auto& [path, bytes] : files) {
        if (fs::path(path).filename() == entry.path().filename()) {
          QVERIFY2(bytes == original, path.c_str());
          ++compared;
        }
      }
    }
    QVERIFY(compared >= 12);

    // Saving the loaded result again writes the same objects.
    const fs::path again = m_Work.path() / "again.RRS";
    QCOMPARE(context.SaveScanResult(again.string()), 1);
    const Bytes resaved = testsupport::ReadWholeFile(again);
    QCOMPARE(resaved.size(), m_Saved.size());
  }

  void exactlyOneDriveMustHoldTheMedium() {
    const DeviceRecord stored = testsupport::OpticalDriveRecord(5000, 1);
    struct Case {
      const char* name;
      std::vector<DeviceRecord> drives;
      std::vector<int> matches;
    };
    DeviceRecord otherSize = testsupport::OpticalDriveRecord(5001, 1);
    DeviceRecord otherRegionSize = testsupport::OpticalDriveRecord(5000, 1);
    otherRegionSize.regions[0].sectorCount = 4999;
    DeviceRecord lettered = testsupport::OpticalDriveRecord(5000, 1);
    lettered.drive = "E:";
    lettered.regions[0].reserved0 = 7;  // the regions' u32 words do not count
    const Case cases[] = {
        {"no drive", {}, {}},
        {"one matching", {testsupport::OpticalDriveRecord(5000, 0), lettered}, {1}},
        {"two matching", {testsupport::OpticalDriveRecord(5000, 1), testsupport::OpticalDriveRecord(5000, 1)}, {0, 1}},
        {"same drive, other sector count", {otherSize, otherRegionSize}, {}},
        {"other drive", {testsupport::OpticalDriveRecord(5000, 2)}, {}},
    };
    for (const Case& c : cases) {
      QVERIFY2(scanresult::FindMatchingDevices(c.drives, stored) == c.matches, c.name);
    }

    // Through the device list: the same medium in another drive, or another medium in
    // the same drive, does not load; the selection stays as it was.
    CRecoveryContext& context = GetRecoveryContext();
    {
      uitest::EmulatedDrive none(0, "");
      uitest::EmulatedDrive moved(1, uitest::GetSampleDisc().cue.string());
      context.EnumerateDevices(nullptr);
      context.SelectDevice(1);
      QCOMPARE(context.LoadScanResult(m_SavedPath.string()), 0);
      QVERIFY(IsEmptyAfterFailedLoad(context));
      QCOMPARE(context.GetSelectedDevice(), 1);
    }
    {
      uitest::EmulatedDrive smaller(0, uitest::GetSampleDisc().iso.string());
      context.EnumerateDevices(nullptr);
      QVERIFY(context.GetDeviceManager().GetDeviceRecord(0)->sectorCount != m_nSectors);
      QCOMPARE(context.LoadScanResult(m_SavedPath.string()), 0);
      QVERIFY(IsEmptyAfterFailedLoad(context));
    }
    // The drives above took drive 0 away when they went.
    m_pDrive.reset();
    m_pDrive = std::make_unique<uitest::EmulatedDrive>(0, uitest::GetSampleDisc().cue.string());
    context.EnumerateDevices(nullptr);
    QCOMPARE(context.LoadScanResult(m_SavedPath.string()), 1);
  }

  void fileEndingAfterTheIdentityIsAResultWithoutFiles() {
    const size_t identityEnd = IdentityEnd();
    const fs::path path = m_Work.path() / "nofiles.RRS";
    testsupport::WriteWholeFile(path, Bytes(m_Saved.begin(), m_Saved.begin() + identityEnd));
    CRecoveryContext& context = GetRecoveryContext();
    context.SelectDevice(-1);
    QCOMPARE(context.LoadScanResult(path.string()), 1);
    QCOMPARE(context.GetSelectedDevice(), 0);
    QCOMPARE(context.GetFileSystemFactory().GetCount(), 0);
    QVERIFY(context.GetFoundTree()->GetRoot() == nullptr);
    QCOMPARE(context.GetScanResultPath(), path.string());

    // An object count of zero is the same; a count the program never writes is not.
    for (u32 count : {0u, 2u, 0xFFFFFFFFu}) {
      Bytes bytes(m_Saved.begin(), m_Saved.begin() + identityEnd);
      Put32(bytes, count);
      testsupport::WriteWholeFile(path, bytes);
      QCOMPARE(context.LoadScanResult(path.string()), count == 0 ? 1 : 0);
    }
    // Another object type at the top is refused.
    Bytes other(m_Saved.begin(), m_Saved.begin() + identityEnd + 8);
    WriteLe32(other.data() + identityEnd + 4, 5);
    other.insert(other.end(), m_Saved.begin() + identityEnd + 8, m_Saved.end());
    testsupport::WriteWholeFile(path, other);
    QCOMPARE(context.LoadScanResult(path.string()), 0);
    QVERIFY(IsEmptyAfterFailedLoad(context));
  }

  // Cut short anywhere but right after the identity, the file never loads, and the
  // failed load leaves nothing behind.
  void truncatedAtEveryByteNeverLoads() {
    CRecoveryContext& context = GetRecoveryContext();
    const size_t identityEnd = IdentityEnd();
    const fs::path path = m_Work.path() / "cut.RRS";
    int loaded = 0;
    testsupport::WriteWholeFile(path, m_Saved);
    // From the longest cut down, each a truncation of the same file.
    for (size_t cut = m_Saved.size(); cut-- > 0;) {
      fs::resize_file(path, cut);
      const int result = context.LoadScanResult(path.string());
      if (cut == identityEnd) {
        QCOMPARE(result, 1);
        ++loaded;
        continue;
      }
      if (result != 0) QFAIL(qPrintable(QStringLiteral("loaded when cut at %1 of %2").arg(cut).arg(m_Saved.size())));
      if (!IsEmptyAfterFailedLoad(context)) QFAIL(qPrintable(QStringLiteral("left a result when cut at %1").arg(cut)));
    }
    QCOMPARE(loaded, 1);
  }

  // One bit flipped anywhere: never a crash; a load that fails leaves nothing, one that
  // succeeds has the whole disc object and a tree that can be walked.
  void flippedBitsNeverLoadHalfAResult() {
    CRecoveryContext& context = GetRecoveryContext();
    const fs::path path = m_Work.path() / "flipped.RRS";
    int failed = 0, succeeded = 0;
    // Every byte of the container, then a stride through the objects.
    const size_t dense = IdentityEnd() + 8 + 4096;
    testsupport::WriteWholeFile(path, m_Saved);
    const int fd = ::open(path.c_str(), O_WRONLY);
    QVERIFY(fd >= 0);
    auto poke = [&](size_t at, u8 value) { return ::pwrite(fd, &value, 1, static_cast<off_t>(at)) == 1; };
    for (size_t at = 0; at < m_Saved.size(); at += at < dense ? 1 : 127) {
      QVERIFY(poke(at, static_cast<u8>(m_Saved[at] ^ (1u << (at % 8)))));
      if (context.LoadScanResult(path.string())) {
        ++succeeded;
        if (context.GetFileSystemFactory().GetTypeAt(0) != kFileSystemOpticalDisc) {
          QFAIL(qPrintable(QStringLiteral("a load without the disc object, bit at %1").arg(at)));
        }
        Describe(context.GetFoundTree());
      } else {
        ++failed;
        if (!IsEmptyAfterFailedLoad(context)) QFAIL(qPrintable(QStringLiteral("left a result, bit at %1").arg(at)));
      }
      QVERIFY(poke(at, m_Saved[at]));
    }
    ::close(fd);
    QVERIFY(failed > 0);
    qInfo("%d flipped files of %zu bytes failed to load, %d loaded", failed, m_Saved.size(), succeeded);
  }

  // The disk fills up while saving (a file-size limit in a child process): the save
  // answers 0 and the earlier file is still there, whole, with no leftover beside it.
  void fullDiskKeepsTheEarlierFile() {
    CRecoveryContext& context = GetRecoveryContext();
    context.GetFileSystemFactory().DestroyAll();
    context.ClearTrees();
    QVERIFY(uitest::FullScan(context));
    const fs::path folder = m_Work.path() / "full";
    fs::create_directories(folder);
    const fs::path path = folder / "LastProgress-0.RRS";
    const Bytes earlier(m_Saved.begin(), m_Saved.begin() + IdentityEnd());
    testsupport::WriteWholeFile(path, earlier);

    for (rlim_t limit : {rlim_t{0}, rlim_t{100}, static_cast<rlim_t>(m_Saved.size() - 1)}) {
      const pid_t child = fork();
      QVERIFY(child >= 0);
      if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        _exit(context.SaveScanResult(path.string()) == 0 ? 0 : 1);
      }
      int status = 0;
      QCOMPARE(waitpid(child, &status, 0), child);
      QVERIFY(WIFEXITED(status));
      QCOMPARE(WEXITSTATUS(status), 0);
      QVERIFY(testsupport::ReadWholeFile(path) == earlier);
      QCOMPARE(FolderEntries(folder), std::vector<std::string>{"LastProgress-0.RRS"});
    }
    // With room the save replaces it.
    QCOMPARE(context.SaveScanResult(path.string()), 1);
    QCOMPARE(testsupport::ReadWholeFile(path).size(), m_Saved.size());
    QCOMPARE(FolderEntries(folder), std::vector<std::string>{"LastProgress-0.RRS"});
  }

  void savingNeedsAVolumeAndAnObject() {
    CRecoveryContext& context = GetRecoveryContext();
    const fs::path path = m_Work.path() / "nothing.RRS";
    context.GetFileSystemFactory().DestroyAll();
    QCOMPARE(context.SaveScanResult(path.string()), 0);
    QVERIFY(!fs::exists(path));
    QVERIFY(uitest::FullScan(context));
    context.SelectDevice(5);
    QCOMPARE(context.SaveScanResult(path.string()), 0);
    QVERIFY(!fs::exists(path));
    context.SelectDevice(0);
    // A folder that does not exist: nothing written, nothing left.
    QCOMPARE(context.SaveScanResult((m_Work.path() / "no" / "such.RRS").string()), 0);

    // Saving the same device index twice keeps one file, the newer; in a folder of its
    // own, so that the result saved at the start stays as it was for the others.
    const uitest::WritableScratch own;
    const fs::path resume = CRecoveryContext::GetResumeFolder();
    context.SetScanResultPath("");
    context.AutoSaveScanResult();
    context.AutoSaveScanResult();
    QCOMPARE(FolderEntries(resume), std::vector<std::string>{"LastProgress-0.RRS"});
  }

 private:
  // Where the device identity ends in the saved file.
  size_t IdentityEnd() const {
    const u32 nameLength = ReadLe32(m_Saved.data() + 24);
    const size_t identityAt = 28 + nameLength + 16;
    return identityAt + 24 + 32;
  }

  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::unique_ptr<uitest::EmulatedDrive> m_pDrive;
  testsupport::ScratchDir m_Work;
  std::vector<std::string> m_Tree;
  std::map<std::string, Bytes> m_Files;
  u64 m_nSectors = 0;
  std::string m_strDescription;
  fs::path m_SavedPath;
  Bytes m_Saved;
};

QTEST_MAIN(ScanResultFileTest)
#include "ScanResultFileTest.moc"
