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
  // ("%d.dat", the next free number when taken), while holding the lock
  // "$RecoverFileToTempFile$". outPath receives the path (a reader may extend it).
  // With withProgress the copy runs in a progress window ("Loading..."). 1 when the
  // copy was written, else 0.
  int RecoverFileToTempFile(FileNode* node, std::string* outPath, bool withProgress);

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
