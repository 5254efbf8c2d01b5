/*
 * Lets tests run scans and look at their results without the main window. StartOnSampleDisc sets
 * the writable folder, puts the sample disc in an emulated drive, selects a drive and scans; both
 * scans share MakeDiscObject and BuildTree and differ in how the file list is gathered. A scan
 * leaves its trees and disc object in the context, and the next scan replaces them. The remaining
 * helpers search trees, disc images and folders for what a test expects.
 */
#include "support/UiTestSupport.h"

#include "Kernel/FileSystem/SectorPass.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Device/VolumeGeometry.h"
#include "Kernel/Volume/VolumeIO.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "ui/Browser/FileTreeCtrl.h"
#include "ui/Browser/FileTreeModel.h"
#include "ui/Context/RecoveryContext.h"

namespace uitest {

// The service replaced here is put back by the destructor, so nested recorders must end in the
// reverse order of their making.
MessageRecorder::MessageRecorder(int defaultAnswer)
    : m_pPrevious(SetMessageBoxService(this)), m_nDefault(defaultAnswer) {}

MessageRecorder::~MessageRecorder() { SetMessageBoxService(m_pPrevious); }

int MessageRecorder::Show(QWidget*, const QString& text, const QString& caption, int type) {
  m_Boxes.push_back({text, caption, type});
  // With 6 and 7 queued and a default of 1, three boxes get 6, 7 and 1. Clear() empties the record
  // but not this queue.
  if (m_Answers.empty()) return m_nDefault;
  const int answer = m_Answers.front();
  m_Answers.pop_front();
  return answer;
}

bool MessageRecorder::Saw(const QString& text) const {
  for (const Box& box : m_Boxes) {
    if (box.text == text) return true;
  }
  return false;
}

const SampleDisc& GetSampleDisc() {
  // scratch is made before disc and so outlives it. If the script fails, the exception leaves disc
  // unmade and the next call runs the script again.
  static testsupport::ScratchDir scratch;
  static SampleDisc disc = [] {
    const std::string command = "'" + testsupport::FixturePath("make_sample_disc.sh").string() + "' '" +
                                scratch.path().string() + "'";
    if (testsupport::RunCommand(command) != 0) throw std::runtime_error("the sample disc was not made");
    return SampleDisc{scratch / "sample.cue", scratch / "sample.iso", scratch / "source"};
  }();
  return disc;
}

WritableScratch::WritableScratch() {
  // Copied, since the pointer getenv gives may not survive the change of the variable.
  if (const char* before = std::getenv("ORVANE_WRITABLE_DIR")) m_Before = before;
  testsupport::SetEnvironment("ORVANE_WRITABLE_DIR", m_Scratch.path().string());
}

WritableScratch::~WritableScratch() {
  if (m_Before) {
    testsupport::SetEnvironment("ORVANE_WRITABLE_DIR", *m_Before);
  } else {
    testsupport::UnsetEnvironment("ORVANE_WRITABLE_DIR");
  }
}

namespace {

// The factory's earlier disc objects go first, even when null is returned, so a pointer from a
// former scan is no longer valid after this call.
IFileSystem* MakeDiscObject(CRecoveryContext& context) {
  context.GetFileSystemFactory().DestroyAll();
  IVolumeIO* volume = context.GetSelectedVolume();
  if (!volume) return nullptr;
  IFileSystem* disc = context.GetFileSystemFactory().CreateFileSystem(kFileSystemOpticalDisc);
  if (!disc) return nullptr;
  context.ClearTrees();
  disc->SetVolume(volume);
  disc->SetFilter(nullptr);
  return disc;
}

void BuildTree(CRecoveryContext& context, IFileSystem* disc) {
  disc->BuildTree(context.GetFoundTree());
  context.GetShownTree()->PruneEmptyDirs(nullptr);
}

}  // namespace

IFileSystem* QuickScan(CRecoveryContext& context) {
  IFileSystem* disc = MakeDiscObject(context);
  if (!disc) return nullptr;
  disc->BuildFileList(-1);
  BuildTree(context, disc);
  return disc;
}

IFileSystem* FullScan(CRecoveryContext& context) {
  IFileSystem* disc = MakeDiscObject(context);
  if (!disc) return nullptr;
  // The pass must come before BuildFileList, which lists what it found.
  kernel::ScanWholeMedium(disc->GetVolume(), {disc});
  disc->BuildFileList(0);
  BuildTree(context, disc);
  return disc;
}

void ForgetScans(CRecoveryContext& context) {
  context.GetFileSystemFactory().DestroyAll();
  context.ClearTrees();
  EngineObjects::DeviceList().Clear();
}

bool SelectFirstDrive(CRecoveryContext& context) {
  context.EnumerateDevices(nullptr);
  if (context.GetDeviceManager().GetDeviceCount() == 0) return false;
  context.SelectDevice(0);
  return context.GetSelectedVolume() != nullptr;
}

bool StartOnSampleDisc(CRecoveryContext& context, SampleScan scan, std::unique_ptr<WritableScratch>* scratch,
                       std::unique_ptr<EmulatedDrive>* drive) {
  *scratch = std::make_unique<WritableScratch>();
  *drive = std::make_unique<EmulatedDrive>(0, GetSampleDisc().cue.string());
  if (!SelectFirstDrive(context)) return false;
  return (scan == SampleScan::kQuick ? QuickScan(context) : FullScan(context)) != nullptr;
}

std::map<std::string, std::vector<u8>> FilesBelow(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<u8>> files;
  // Throws filesystem_error when folder does not exist.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().string()] = testsupport::ReadWholeFile(entry.path());
  }
  return files;
}

TreeNode* FindNode(TreeNode* node, const std::string& name) {
  for (TreeNode* child = KFileTree::FirstChild(node); child; child = KFileTree::NextSibling(child)) {
    // A child is tested before its own children, and node itself is not tested. A child without a
    // FileNode cannot match but is still searched below.
    if (child->node && name == child->node->name) return child;
    if (TreeNode* found = FindNode(child, name)) return found;
  }
  return nullptr;
}

u64 FindSector(const std::vector<u8>& image, const std::vector<u8>& content) {
  constexpr u64 kSector = 2048;
  const size_t compared = std::min<size_t>(content.size(), 256);
  // The whole content must fit although at most 256 bytes are compared: 5000 bytes in an image of
  // 10 sectors are tried at sectors 0 to 7. Content found in sector 0 gives the same 0 as no
  // match.
  for (u64 offset = 0; offset + content.size() <= image.size(); offset += kSector) {
    if (std::equal(content.begin(), content.begin() + compared, image.begin() + offset)) return offset / kSector;
  }
  return 0;
}

QModelIndex FindTreeRow(CFileTreeCtrl& tree, const QString& name) {
  CFileTreeModel* model = tree.GetModel();
  for (int item = 0; item < model->GetItemCount(); ++item) {
    const QModelIndex index = model->IndexOfItem(item);
    if (index.data().toString() == name) {
      tree.scrollTo(index);
      return index;
    }
  }
  return {};
}

std::vector<int> SelectedRawTypeFlags() {
  KRawScanMgr registry;
  std::vector<int> flags;
  for (int i = 0; i < registry.GetTypeCount(); ++i) {
    RawFileTypeInfo info;
    registry.GetTypeInfo(i, &info);
    flags.push_back(info.selected);
  }
  return flags;
}

}  // namespace uitest
