/*
 * Keeps the state of a recovery session: the devices, the found tree, a filtered copy of it, and a
 * pointer to whichever of the two is shown. ApplyFilter starts from the found tree each time, so
 * filters do not add up. Device scans and copies to the temporary folder can run under a progress
 * window; their arguments then travel through a void pointer to a plain callback. The window's
 * sink is taken away again afterwards, because the window is a local object.
 */
#include "ui/Context/RecoveryContext.h"

#include <strings.h>

#include "Kernel/Base/Utilities.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Volume/VolumeIO.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "platform/Clock.h"
#include "platform/ProgramPath.h"
#include "platform/Win32Error.h"
#include "platform/WritableFolder.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/TempCopy.h"
#include "ui/Dialogs/ProgressDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

CRecoveryContext& GetRecoveryContext() { return UiObjects::RecoveryContext(); }

CRecoveryContext::CRecoveryContext() : m_pShownTree(&m_FoundTree) {}

CRecoveryContext::~CRecoveryContext() = default;

IVolumeIO* CRecoveryContext::GetSelectedVolume() {
  // The stored number may lie outside the present device list, for instance when nothing is
  // selected.
  if (m_nSelectedDevice < 0 || m_nSelectedDevice >= m_DeviceManager.GetDeviceCount()) return nullptr;
  return m_DeviceManager.GetVolume(m_nSelectedDevice);
}

void CRecoveryContext::ClearTrees() {
  m_FoundTree.Clear();
  m_FilteredTree.Clear();
  // Also ends a filter in force, so that files found next are shown.
  m_pShownTree = &m_FoundTree;
}

namespace {

void RefreshDevicesCallback(IProgress*, void* data) {
  static_cast<KDeviceManager*>(data)->RefreshDevices();
}

}  // namespace

void CRecoveryContext::EnumerateDevices(QWidget* parent) {
  if (!parent) {
    m_DeviceManager.SetProgress(nullptr);
    m_DeviceManager.SetPhase(kPhaseRefreshDevices);
    m_DeviceManager.RefreshDevices();
    return;
  }
  CProgressDlg window(parent);
  m_DeviceManager.SetProgress(window.GetSink());
  m_DeviceManager.SetPhase(kPhaseRefreshDevices);
  window.Run(&RefreshDevicesCallback, &m_DeviceManager, UiString(kIdsScanningDevices), false);
  // The window is gone after this call; the manager must not keep reporting to it.
  m_DeviceManager.SetProgress(nullptr);
}

namespace {

// Looks at the leaf and every folder above it: a file whose own status is clear still counts as
// lost when a folder on its path is marked. Nodes without a FileNode are skipped.
bool AnyLostStatusUpTo(const TreeNode* leaf) {
  for (const TreeNode* node = leaf; node; node = node->parent) {
    if (node->node && (node->node->status & 0xFF & kNodeStatusLostMask)) return true;
  }
  return false;
}

}  // namespace

// The exact opposite of IsLostItem, so each leaf passes one of the two tests and not both.
int CRecoveryContext::IsNormalItem(TreeNode* leaf, void*) { return AnyLostStatusUpTo(leaf) ? 0 : 1; }

int CRecoveryContext::IsLostItem(TreeNode* leaf, void*) { return AnyLostStatusUpTo(leaf) ? 1 : 0; }

// The name, size and date tests must all pass, while one matching pattern is enough for the name.
// A test that is switched off passes, as does the name test without patterns. Missing settings or
// a missing node reject the leaf.
int CRecoveryContext::MatchFilter(TreeNode* leaf, void* parameter) {
  const auto* settings = static_cast<const FilterSettings*>(parameter);
  const FileNode* node = leaf ? leaf->node : nullptr;
  if (!settings || !node) return 0;
  if (settings->useName && !settings->patterns.empty()) {
    const char* name = node->name ? node->name : "";
    bool matched = false;
    for (const std::string& pattern : settings->patterns) {
      if (MatchFileMask(name, pattern.c_str(), 0)) {
        matched = true;
        break;
      }
    }
    if (!matched) return 0;
  }
  if (settings->useSize && (node->size < settings->minSize || node->size > settings->maxSize)) return 0;
  // Nodes with kNodeStatusContiguous pass whatever the date range is; their timeOrStart is not
  // compared.
  if (settings->useDate && settings->dateKind == 0 && !(node->status & kNodeStatusContiguous) &&
      (node->timeOrStart < settings->minTime || node->timeOrStart > settings->maxTime)) {
    return 0;
  }
  return 1;
}

// Works in two passes: the first picks normal or lost files into kinds, the second applies
// MatchFilter to that selection. Returns 0 when neither kind is wanted, and the shown tree is then
// empty.
int CRecoveryContext::ApplyFilter(const FilterSettings& settings) {
  // With no condition set the found tree itself is shown and nothing is copied.
  if (settings.showDeleted && settings.showNormal && !settings.useName && !settings.useDate &&
      !settings.useSize) {
    m_pShownTree = &m_FoundTree;
    return 1;
  }
  m_FilteredTree.Clear();
  KFileTree kinds;
  if (settings.showDeleted && settings.showNormal) {
    kinds.CopyFiltered(&m_FoundTree, nullptr);
  } else if (settings.showNormal || settings.showDeleted) {
    m_FilteredTree.CopyFiltered(&m_FoundTree, settings.showNormal ? &IsNormalItem : &IsLostItem);
    // Moved over to kinds because m_FilteredTree is emptied below to receive the second pass.
    kinds.CopyFiltered(&m_FilteredTree, nullptr);
  } else {
    kinds.Clear();
    m_FilteredTree.Clear();
    m_pShownTree = &m_FilteredTree;
    return 0;
  }
  m_FilteredTree.Clear();
  FilterSettings copy = settings;
  m_FilteredTree.SetFilterParam(&copy);
  m_FilteredTree.CopyFiltered(&kinds, &MatchFilter);
  // The parameter points to a local copy, so the tree must not keep it past this call.
  m_FilteredTree.SetFilterParam(nullptr);
  kinds.Clear();
  m_pShownTree = &m_FilteredTree;
  return 1;
}

std::string CRecoveryContext::GetProgramFolder() {
  std::string folder = platform::FolderOfPath(platform::GetProgramPath());
  // "/opt/app/" becomes "/opt/app", while the root "/" keeps its slash.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string CRecoveryContext::GetResumeFolder() {
  const std::string base = platform::GetWritableProgramFolder();
  if (base.empty()) return {};
  // The program string serves as a printf format and must take exactly one string, the base
  // folder.
  return QString::asprintf(UiPathString(kIdsResumeFolder).toUtf8().constData(), base.c_str()).toStdString();
}

std::string CRecoveryContext::GetTempFolder() { return tempcopy::PrivateTempFolder(); }

namespace {

struct TempCopyJob {
  IFileSystem* reader;
  FileNode* node;
  std::string* path;
  int result;
};

void RecoverToTempCallback(IProgress*, void* data) {
  auto* job = static_cast<TempCopyJob*>(data);
  job->result = job->reader->RecoverFile(job->node, job->path);
}

// The copy itself; 0 or the reader's error number. Tried again under the next number
// when the name was taken in between (kErrorFileExists).
int CopyToFreeName(IFileSystem* reader, FileNode* node, const std::string& folder, std::string* path,
                   bool withProgress) {
  unsigned number = static_cast<unsigned>(platform::GetTickCount());
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = tempcopy::FreeCopyPath(folder, number);
    if (path->empty()) return platform::kErrorFunctionFailed;
    // The failure code stands if the callback never gets to run.
    TempCopyJob job{reader, node, path, platform::kErrorFunctionFailed};
    if (withProgress) {
      CProgressDlg window(nullptr);
      reader->SetProgress(window.GetSink());
      window.Run(&RecoverToTempCallback, &job, UiString(kIdsLoading), false);
      // The window is destroyed at the end of this block, so the reader has to let go of its sink
      // first.
      reader->SetProgress(nullptr);
    } else {
      RecoverToTempCallback(nullptr, &job);
    }
    if (job.result != platform::kErrorFileExists) return job.result;
    // Goes on from the number in the refused path: a file name starting with 41 gives 42. stoul
    // throws if the name does not start with a number, so FreeCopyPath's names must.
    number = static_cast<unsigned>(std::stoul(path->substr(folder.size() + 1))) + 1;
  }
  return platform::kErrorFileExists;
}

}  // namespace

// Returns 1 on success and 0 on failure. Early refusals leave outPath empty, but after a failed
// copy it holds the last path tried, so callers must go by the result.
int CRecoveryContext::RecoverFileToTempFile(FileNode* node, std::string* outPath, bool withProgress) {
  if (outPath) outPath->clear();
  if (!node || !node->owner || !outPath) return 0;
  const std::string folder = GetTempFolder();
  if (folder.empty()) return 0;
  // Held until the method returns, so it covers both the choice of a free name and the copying.
  tempcopy::CopyLock lock(folder);
  if (!lock.IsHeld()) return 0;
  std::string path;
  const int result = CopyToFreeName(node->owner, node, folder, &path, withProgress);
  *outPath = path;
  return result == 0 ? 1 : 0;
}
