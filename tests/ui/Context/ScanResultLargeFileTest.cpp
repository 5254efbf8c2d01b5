// A scan result holding files of more than 4 GiB, each recorded on its ISO9660 level 3
// disc in two sections (tests/fixtures/make_multi_extent_iso.py: a sparse image in the
// emulated drive): saved to a scan-result file and loaded again, every such file is
// still one file at its whole size in both trees, and the bytes at each seam between
// its sections read right through its stream. After the ISO9660 reader's record of
// sections comes the Joliet reader's entry, which must load as well.
#include <QtTest>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Stream/IFileStream.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"

namespace fs = std::filesystem;

namespace {

// The fixture's two sections: A of 0xFFFFF800 bytes, B of 423,626,752, each opening
// with "section X start" and ending with "section X end", dot-padded to 16 bytes.
constexpr u64 kFirst = 0xFFFFF800u;
constexpr u64 kSecond = 423626752u;
constexpr u64 kFileSize = kFirst + kSecond;

QByteArray Marker(const char* text) {
  QByteArray bytes(16, '.');
  std::memcpy(bytes.data(), text, std::strlen(text));
  return bytes;
}

// 16 bytes each side of the seam at offset, as the stream gives them.
QByteArray AroundSeam(FileNode* node, u64 offset) {
  std::unique_ptr<IFileStream> stream(node->owner->OpenFile(node));
  if (!stream || stream->Seek(kSeekFromStart, static_cast<i64>(offset - 16), nullptr) != kStreamSuccess) return {};
  QByteArray bytes(32, '\0');
  u64 done = 0;
  if (stream->Read(bytes.data(), 32, &done) != kStreamSuccess) return {};
  bytes.truncate(static_cast<int>(done));
  return bytes;
}

}  // namespace

class ScanResultLargeFileTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    m_Image = m_pScratch->path() / "multi.iso";
    QCOMPARE(testsupport::RunCommand("python3 '" + testsupport::FixturePath("make_multi_extent_iso.py").string() +
                                     "' '" + m_Image.string() + "'"),
             0);
    m_pDrive = std::make_unique<uitest::EmulatedDrive>(0, m_Image.string());
    QVERIFY(uitest::SelectFirstDrive(GetRecoveryContext()));
  }

  void cleanupTestCase() {
    uitest::ForgetScans(GetRecoveryContext());
    m_pDrive.reset();
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void savedAndLoadedTheFilesStayWhole() {
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::QuickScan(context) != nullptr);
    const fs::path saved = m_pScratch->path() / "large.RRS";
    QCOMPARE(context.SaveScanResult(saved.string()), 1);
    context.GetFileSystemFactory().DestroyAll();
    context.ClearTrees();
    QCOMPARE(context.LoadScanResult(saved.string()), 1);

    TreeNode* root = context.GetFoundTree()->GetRoot();
    QVERIFY(root);
    u64 bytes = 0;
    int count = 0;
    context.GetFoundTree()->CountFiles(&bytes, &count);
    QCOMPARE(count, 4);
    QCOMPARE(bytes, 4 * kFileSize);
    for (const char* name : {"HUGE.BIN", "huge.bin", "SPLIT.BIN", "split.bin"}) {
      TreeNode* found = uitest::FindNode(root, name);
      QVERIFY2(found, name);
      FileNode* node = found->node;
      QCOMPARE(node->size, static_cast<i64>(kFileSize));
      const bool split = std::strcmp(name, "SPLIT.BIN") == 0 || std::strcmp(name, "split.bin") == 0;
      // HUGE.BIN holds A then B; SPLIT.BIN B then A.
      const u64 seam = split ? kSecond : kFirst;
      QCOMPARE(AroundSeam(node, seam), split ? Marker("section B end") + Marker("section A start")
                                             : Marker("section A end") + Marker("section B start"));
      QCOMPARE(AroundSeam(node, kFileSize), Marker(split ? "section A end" : "section B end"));
    }
  }

 private:
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::unique_ptr<uitest::EmulatedDrive> m_pDrive;
  fs::path m_Image;
};

QTEST_MAIN(ScanResultLargeFileTest)
#include "ScanResultLargeFileTest.moc"
