// The scan-result operations of the recovery context: saving the disc object of the
// registry with the selected device's identity, listing a saved result by its header,
// and restoring one when exactly one drive holds its medium.
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "Kernel/Base/BufferedFile.h"
#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/Volume/VolumeIO.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Dialogs/ProgressDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

using namespace scanresult;

namespace {

// A file beside target that takes the bytes first; it replaces target only when Commit
// is called after every byte went to the disk. Otherwise it is removed.
class ReplacementFile {
 public:
  // The temporary name is target plus six characters chosen by mkstemp, so it lies in the target's
  // folder and the later rename stays within one file system. When the file cannot be made or
  // opened, the object still exists but Stream() returns null, which callers must test.
  explicit ReplacementFile(const std::string& target) : m_strTarget(target) {
    std::string pattern = target + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    // mkstemp creates the file readable by its owner alone; rename keeps the mode, so the final
    // one is set here.
    fchmod(fd, 0644);
    close(fd);
    m_strTemp = pattern;
    if (!m_File.Open(m_strTemp, 1)) Discard();
  }
  // Runs on every early return of a save; after a successful Commit the name is empty and nothing
  // is unlinked.
  ~ReplacementFile() { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  KBufferedFile* Stream() { return m_File.IsOpen() ? &m_File : nullptr; }

  // Closes (flushing and syncing) and renames over the target. false leaves the target
  // untouched.
  bool Commit() {
    if (!m_File.IsOpen()) return false;
    // Close comes first because a failed flush must prevent the rename; the || then skips it and
    // the target keeps its old content.
    if (!m_File.Close() || ::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
      Discard();
      return false;
    }
    // The name now belongs to no file of this object, so the destructor must not unlink it.
    m_strTemp.clear();
    SyncFolder();
    return true;
  }

 private:
  void Discard() {
    m_File.Close();
    if (!m_strTemp.empty()) ::unlink(m_strTemp.c_str());
    m_strTemp.clear();
  }

  // The rename itself reaches the disk only with its folder.
  void SyncFolder() {
    const std::string folder = std::filesystem::path(m_strTarget).parent_path().string();
    // A bare file name has an empty parent path, which means the current folder. A folder that
    // cannot be opened does not turn the finished rename into a failure.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }

  std::string m_strTarget;
  std::string m_strTemp;
  KBufferedFile m_File;
};

// Returns the first disc object in registry order, or null; the registry keeps ownership.
IFileSystem* FindDiscObject(KFileSystemFactory& factory) {
  const int count = factory.GetCount();
  for (int i = 0; i < count; ++i) {
    if (factory.GetTypeAt(i) == kFileSystemOpticalDisc) return factory.GetAt(i);
  }
  return nullptr;
}

bool WriteBytes(IDataStream* stream, const std::vector<u8>& bytes) {
  return WriteExact(stream, bytes.data(), static_cast<u32>(bytes.size())) != 0;
}

}  // namespace

// The checks come before the replacement file is made, so a refused save touches nothing on disk.
// Every later return 0 leaves through the destructor of file, which removes the partial copy.
int CRecoveryContext::SaveScanResult(const std::string& path) {
  IVolumeIO* volume = GetSelectedVolume();
  const DeviceRecord* record = m_DeviceManager.GetDeviceRecord(m_nSelectedDevice);
  if (!volume || !record || m_FileSystems.GetCount() <= 0) return 0;

  ScanResultHeader header;
  // A nonzero result counts as failure and is stored as type 0; a failed description likewise
  // becomes empty.
  if (volume->GetDeviceType(&header.deviceType) != 0) header.deviceType = 0;
  volume->GetVolumeType(&header.volumeType);
  std::string description;
  if (volume->GetDescription(&description) != 0) description.clear();
  // The name takes its drive from the record at the volume's own index, while the identity written
  // below comes from the selected record.
  const DeviceRecord* own = m_DeviceManager.GetDeviceRecord(volume->GetIndex());
  header.displayName = MakeDisplayName(own ? own->drive : std::string(), description);
  header.savedAt = LocalSystemTime();

  ReplacementFile file(path);
  KBufferedFile* stream = file.Stream();
  if (!stream) return 0;
  if (!WriteBytes(stream, EncodeHeader(header)) || !WriteBytes(stream, EncodeDeviceIdentity(*record))) return 0;
  // Writes count 1, the type id, then the object's own state, in the order RestoreScanResult reads
  // them. Without a disc object not even a count is written, and the file ends after the identity,
  // which ReadObjectCount reports as kAbsent.
  if (IFileSystem* disc = FindDiscObject(m_FileSystems)) {
    if (!WriteU32(stream, 1) || !WriteU32(stream, kFileSystemOpticalDisc) || !disc->Save(stream)) return 0;
  }
  return file.Commit() ? 1 : 0;
}

void CRecoveryContext::AutoSaveScanResult() {
  if (!GetSelectedVolume() || m_FileSystems.GetCount() <= 0) return;
  const std::string folder = GetResumeFolder();
  if (folder.empty()) return;
  std::error_code ignored;
  // An error is not handled here: if the folder is still missing, the replacement file cannot be
  // created and the save returns 0.
  std::filesystem::create_directories(folder, ignored);
  std::string path = m_strScanResultPath;
  if (path.empty()) {
    // With device 2 selected and the default base name this gives "LastProgress-2.RRS", so each
    // device index has its own file.
    path = folder + "/" + m_strAutoSaveBaseName + "-" + std::to_string(m_nSelectedDevice) + ".RRS";
  }
  SaveScanResult(path);
}

// Each output pointer may be null, and none is written unless the whole header was read. The
// device identity is not looked at, so a listed file can still fail to load.
int CRecoveryContext::ReadScanResultHeader(const std::string& path, SystemTime* savedAt, std::string* displayName,
                                           int* deviceType, int* volumeType) {
  KBufferedFile file;
  if (!file.Open(path, 0)) return 0;
  ScanResultHeader header;
  if (!ReadSignature(&file) || !ReadHeaderFields(&file, &header)) return 0;
  if (savedAt) *savedAt = header.savedAt;
  if (displayName) *displayName = header.displayName;
  if (deviceType) *deviceType = header.deviceType;
  if (volumeType) *volumeType = header.volumeType;
  return 1;
}

int CRecoveryContext::LoadScanResult(const std::string& path) {
  // RestoreScanResult selects the matching drive before it reads the objects, so a failure after
  // that needs the old index back.
  const int selectedBefore = m_nSelectedDevice;
  m_FileSystems.DestroyAll();
  ClearTrees();
  SetScanResultPath(path);
  if (RestoreScanResult(path)) return 1;
  // Nothing of a result that did not load whole stays behind.
  m_FileSystems.DestroyAll();
  ClearTrees();
  SetScanResultPath(std::string());
  SelectDevice(selectedBefore);
  return 0;
}

// The sink is ignored because the object already received it through SetProgress.
void CRecoveryContext::BuildRestoredTreeCallback(IProgress*, void* fileSystem) {
  static_cast<IFileSystem*>(fileSystem)->BuildTree(GetRecoveryContext().GetFoundTree());
}

int CRecoveryContext::RestoreScanResult(const std::string& path) {
  KBufferedFile file;
  if (!file.Open(path, 0)) return 0;
  ScanResultHeader header;
  DeviceRecord stored;
  if (!ReadSignature(&file) || !ReadHeaderFields(&file, &header) || !ReadDeviceIdentity(&file, &stored)) return 0;

  const std::vector<int> matches = FindMatchingDevices(EngineObjects::DeviceList().Records(), stored);
  // Two drives with equal identities give two matches and are refused, just as none is.
  if (matches.size() != 1) return 0;
  // Must precede GetSelectedVolume below, which hands the object the volume of this drive.
  SelectDevice(matches.front());
  m_FileSystems.DestroyAll();

  i32 count = 0;
  switch (ReadObjectCount(&file, &count)) {
    case ObjectCount::kAbsent:
      // A result without objects loads successfully and leaves the found tree empty.
      return 1;
    case ObjectCount::kBroken:
      return 0;
    case ObjectCount::kRead:
      break;
  }
  IVolumeIO* volume = GetSelectedVolume();
  for (i32 i = 0; i < count; ++i) {
    i32 typeId = 0;
    // The program stores only the disc object; it carries every other reader inside.
    if (!ReadI32(&file, &typeId) || typeId != kFileSystemOpticalDisc) return 0;
    // A later failure does not delete the object here; LoadScanResult empties the registry.
    IFileSystem* object = m_FileSystems.CreateFileSystem(typeId);
    if (!object) return 0;
    object->SetVolume(volume);
    if (!object->Load(&file)) return 0;
    object->SetVolume(volume);

    CProgressDlg window(nullptr);
    object->SetProgress(window.GetSink());
    object->SetPhase(kPhaseListFiles);
    window.Run(&BuildRestoredTreeCallback, object, UiString(kIdsBuildingTree), true);
    // LoadScanResult cleared the trees beforehand, so the shown tree is the found tree just built.
    GetShownTree()->PruneEmptyDirs(nullptr);
    // The sink comes from window, which is destroyed at the end of this pass, so the object must
    // let go of it first.
    object->SetProgress(nullptr);
  }
  return 1;
}
