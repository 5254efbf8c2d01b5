// What the user-interface tests share: a recorder in place of the message boxes, the
// sample disc in an emulated drive, a writable folder of the test's own, and the scan
// road of the engine as the main window drives it.
#pragma once

#include <QModelIndex>
#include <QString>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/support/EmulatedDrive.h"
#include "support/TestSupport.h"
#include "ui/Dialogs/MessageBox.h"

class CFileTreeCtrl;
class CRecoveryContext;
class IFileSystem;
struct TreeNode;

// The QtTest form of ORVANE_SKIP_WITHOUT_TOOLS: skips for want of the tools named, or
// fails when every tool is required (ORVANE_REQUIRE_TOOLS=1).
#define UITEST_SKIP_WITHOUT_TOOLS(reason)                                        \
  do {                                                                           \
    if (::testsupport::ToolsRequired())                                          \
      QFAIL(qPrintable(QStringLiteral("a required tool is missing: ") + reason)); \
    QSKIP(reason);                                                               \
  } while (false)

namespace uitest {

// Records every box and answers from a queue (then with defaultAnswer). Installed for
// the recorder's lifetime.
class MessageRecorder : public MessageBoxService {
 public:
  struct Box {
    QString text;
    QString caption;
    int type;
  };

  explicit MessageRecorder(int defaultAnswer = mb::kIdOk);
  ~MessageRecorder() override;

  int Show(QWidget* parent, const QString& text, const QString& caption, int type) override;
  void Answer(int answer) { m_Answers.push_back(answer); }

  const std::vector<Box>& Boxes() const { return m_Boxes; }
  bool Saw(const QString& text) const;
  void Clear() { m_Boxes.clear(); }

 private:
  MessageBoxService* m_pPrevious;
  std::deque<int> m_Answers;
  int m_nDefault;
  std::vector<Box> m_Boxes;
};

// The sample disc (tests/fixtures/make_sample_disc.sh), made once per test program.
struct SampleDisc {
  std::filesystem::path cue;
  std::filesystem::path iso;
  std::filesystem::path source;  // the files as recorded, "Old" included
};
const SampleDisc& GetSampleDisc();

using testsupport::EmulatedDrive;

// A scratch folder that the program writes in (ORVANE_WRITABLE_DIR) while it lives;
// then the folder set before it, if any, is the program's again.
class WritableScratch {
 public:
  WritableScratch();
  ~WritableScratch();
  WritableScratch(const WritableScratch&) = delete;
  WritableScratch& operator=(const WritableScratch&) = delete;
  const std::filesystem::path& path() const { return m_Scratch.path(); }

 private:
  testsupport::ScratchDir m_Scratch;
  std::optional<std::string> m_Before;
};

// The scan road without windows: a disc object over the selected device, listed (Quick
// Scan: every track; Full Scan: a sector pass in 16-sector chunks and what it found)
// into the context's found tree, empty folders pruned. The disc object, or null.
IFileSystem* QuickScan(CRecoveryContext& context);
IFileSystem* FullScan(CRecoveryContext& context);

// What scans left in the process-wide objects goes: the disc objects, the found and
// filtered trees, the device list (a test program's end, before UiObjects::Destroy).
void ForgetScans(CRecoveryContext& context);

// Enumerates the devices and selects the first whose drive reads; false when none.
bool SelectFirstDrive(CRecoveryContext& context);

// A test case's start over the sample disc: a writable folder of its own, the disc in
// drive 0, that drive selected and scanned. False when no drive is selected or no disc
// object is made.
enum class SampleScan { kQuick, kFull };
bool StartOnSampleDisc(CRecoveryContext& context, SampleScan scan, std::unique_ptr<WritableScratch>* scratch,
                       std::unique_ptr<EmulatedDrive>* drive);

// The first node named name below node, depth first; null when there is none.
TreeNode* FindNode(TreeNode* node, const std::string& name);

// Every regular file below folder, by its whole path: what a save wrote there.
std::map<std::string, std::vector<u8>> FilesBelow(const std::filesystem::path& folder);

// The first 2048-byte sector of a disc image at which content was recorded (its first
// 256 bytes match there); 0 when it is nowhere.
u64 FindSector(const std::vector<u8>& image, const std::vector<u8>& content);

// The folder tree's row shown as name, scrolled into view; invalid when there is none.
QModelIndex FindTreeRow(CFileTreeCtrl& tree, const QString& name);

// The selected flag of every Deep Scan type the registry lists, in its order.
std::vector<int> SelectedRawTypeFlags();

}  // namespace uitest
