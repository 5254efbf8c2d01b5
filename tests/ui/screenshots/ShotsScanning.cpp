// The scanning dialog half way through a Full Scan of the sample disc, and the window
// the readers finish their scans in.
#include <QLabel>
#include <QTimer>

#include "Kernel/FileSystem/IFileSystem.h"
#include "screenshots/Screenshots.h"
#include "support/UiTestSupport.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Dialogs/ProgressDlg.h"
#include "ui/Scan/ScanningDeviceDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

struct LayoutShot {
  ShotWriter* out;
  CProgressDlg* window;
};

void LayoutShotJob(IProgress* sink, void* data) {
  auto* shot = static_cast<LayoutShot*>(data);
  // A few reports move the block as the readers' reports do.
  for (int tick = 0; tick < 4; ++tick) {
    QMetaObject::invokeMethod(shot->window, [] {}, Qt::QueuedConnection);
    sink->SetValue(0);
  }
  shot->out->Save(shot->window, QStringLiteral("scanning-calculating-layout"));
}

}  // namespace

void ShotsScanning(ShotWriter& out) {
  CRecoveryContext& context = GetRecoveryContext();
  if (!uitest::SelectFirstDrive(context)) return;
  context.GetFileSystemFactory().DestroyAll();
  context.ClearTrees();
  IFileSystem* disc = context.GetFileSystemFactory().CreateFileSystem(kFileSystemOpticalDisc);
  if (!disc) return;
  std::vector<IFileSystem*> readers{disc};

  CScanningDeviceDlg dialog(&readers, nullptr);
  // Every chunk shown, so the picture is taken with counts on screen.
  dialog.SetIntervals(0, 0);
  bool taken = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* iso = dialog.findChild<QLabel*>(QStringLiteral("isoCountText"));
    if (taken || !dialog.isVisible() || !iso || iso->text().toInt() == 0) return;
    if (dialog.GetPosition() * 2 < dialog.GetTotalSectors()) return;
    taken = true;
    out.Save(&dialog, QStringLiteral("scanning-mid-pass"));
  });
  watch.start();
  dialog.exec();
  watch.stop();

  CProgressDlg layout(nullptr);
  LayoutShot shot{&out, &layout};
  layout.Run(&LayoutShotJob, &shot, UiString(kIdsCalculatingLayout), true);

  context.GetFileSystemFactory().DestroyAll();
}
