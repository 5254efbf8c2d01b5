// The application's state: the user interface's handles on the engine (the device
// list, the selected device, the file-system registry) and the file trees the views
// show, with the operations around them. One object for the whole process, reached
// through GetRecoveryContext().
#pragma once

#include <QString>
#include <string>

#include "Kernel/DeviceManager/DeviceManager.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileTree/FileTree.h"
#include "ui/Context/FilterSettings.h"
#include "ui/Context/ScanResultRecords.h"

class IProgress;
class IVolumeIO;
class QWidget;
struct FileNode;
struct TreeNode;

class CRecoveryContext {
 public:
  CRecoveryContext();
  virtual ~CRecoveryContext();
  CRecoveryContext(const CRecoveryContext&) = delete;
  CRecoveryContext& operator=(const CRecoveryContext&) = delete;

  KDeviceManager& GetDeviceManager() { return m_DeviceManager; }
  // -1 for none; not checked.
  void SelectDevice(int index) { m_nSelectedDevice = index; }
  int GetSelectedDevice() const { return m_nSelectedDevice; }
  // The selected device's volume, or null when the index lies outside the list.
  IVolumeIO* GetSelectedVolume();

  KFileSystemFactory& GetFileSystemFactory() { return m_FileSystems; }
  KFileTree* GetFoundTree() { return &m_FoundTree; }
  KFileTree* GetFilteredTree() { return &m_FilteredTree; }
  KFileTree* GetShownTree() { return m_pShownTree; }
  // Empties the found and the filtered tree and shows the found tree.
  void ClearTrees();

  // Rebuilds the device list; with a parent inside a progress window ("Scanning
  // attached devices..."), without one directly. The selected index stays.
  void EnumerateDevices(QWidget* parent);

  // Fills the filtered tree from the found tree and chooses the shown tree. 0 only
  // when neither normal nor lost files are to be shown (the shown tree is then empty).
  int ApplyFilter(const FilterSettings& settings);
  // Tree-copy filters (KFileTree::CopyFiltered). An item is lost when it or an
  // ancestor is deleted, a Deep Scan hit or an invented folder.
  static int IsNormalItem(TreeNode* leaf, void* unused);
  static int IsLostItem(TreeNode* leaf, void* unused);
  // 1 when the leaf passes the name, size and date tests settings switches on.
  static int MatchFilter(TreeNode* leaf, void* settings);

  // The program's folder, without a trailing '/': where it reads its plug-ins and help.
  static std::string GetProgramFolder();
  // The folder of the automatic scan results: "ResumeRecovery" in the folder the
  // program writes in (the program's folder when writable, else the user's data folder).
  static std::string GetResumeFolder();
  // The private folder of the temporary copies (made 0700 when missing); empty when it
  // cannot be had or is not a folder of this user's own.
  static std::string GetTempFolder();

  void SetScanResultPath(const std::string& path) { m_strScanResultPath = path; }
  const std::string& GetScanResultPath() const { return m_strScanResultPath; }
  const std::string& GetAutoSaveBaseName() const { return m_strAutoSaveBaseName; }

  // Copies node's data to a new file in the temporary folder, named by the tick count
  // ("%d.dat", the next free number when taken), while holding the lock on that
  // folder. outPath receives the path (a reader may extend it).
  // With withProgress the copy runs in a progress window ("Loading..."). 1 when the
  // copy was written, else 0.
  int RecoverFileToTempFile(FileNode* node, std::string* outPath, bool withProgress);

  // Scan-result files (ScanResultFile.cpp, layout in ScanResultRecords.h).
  //
  // Writes the selected device's identity and the registry's disc object to path: 1
  // written, 0 not (no selected volume, an empty registry, or any write, the object's
  // own save or the close failed). The bytes go to a new file beside path that replaces
  // path only once complete, so a failed save leaves the earlier file as it was.
  int SaveScanResult(const std::string& path);
  // SaveScanResult into the resume folder: the scan-result path when one is set, else
  // "<base name>-<selected device index>.RRS". Silent; nothing happens without a
  // selected volume or an object in the registry.
  void AutoSaveScanResult();
  // The header of a saved result, for the list of results. 1, or 0 when the file
  // cannot be read or is not a complete header of a scan result.
  int ReadScanResultHeader(const std::string& path, scanresult::SystemTime* savedAt, std::string* displayName,
                           int* deviceType, int* volumeType);
  // Empties the registry and the trees, then restores the result in path: 1 with the
  // matching device selected, its tree in the found tree and the scan-result path set;
  // 0 (registry, trees and scan-result path empty, the selection as before) when the file
  // is unreadable, damaged, or not exactly one drive holds its medium.
  int LoadScanResult(const std::string& path);
  // The restore itself; only LoadScanResult calls it, and cleans up after a failure.
  int RestoreScanResult(const std::string& path);
  // Progress-window job: the file-system object given as data builds its tree into the
  // found tree.
  static void BuildRestoredTreeCallback(IProgress* sink, void* fileSystem);

 private:
  KDeviceManager m_DeviceManager;
  int m_nSelectedDevice = -1;
  KFileSystemFactory m_FileSystems;
  KFileTree m_FoundTree;
  KFileTree m_FilteredTree;
  KFileTree* m_pShownTree;
  std::string m_strAutoSaveBaseName = "LastProgress";
  std::string m_strScanResultPath;
};

CRecoveryContext& GetRecoveryContext();
