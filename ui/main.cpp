// Orvane: makes the process-wide objects, runs the main window as the program's
// outermost loop and takes the objects down again, in the order UiObjects gives.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "Kernel/Base/Utilities.h"
#include "crashreport/CrashGuard.h"
#include "ui/App/UiObjects.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/MainWindow/RecoveryMainDlg.h"

namespace {

// While the application is made, Qt's own warnings are held back: when it then ends the
// process (no display it can reach), the first of them says why, in one line.
QString g_firstStartupWarning;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    const QString reason = g_firstStartupWarning.isEmpty() ? message : g_firstStartupWarning;
    std::fprintf(stderr, "Orvane cannot start: %s\n", qPrintable(reason.section(QLatin1Char('\n'), 0, 0)));
    std::fflush(stderr);
    ::_exit(1);
  }
  if (type != QtDebugMsg && g_firstStartupWarning.isEmpty()) g_firstStartupWarning = message;
}

bool DisplayNamed() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// Runs under the crash guard: a fault anywhere inside (a window's handler, a dialog it
// runs, an engine job) ends in the crash report.
int RunMainDialogGuarded(void*) {
  CRecoveryMainDlg mainWindow;
  mainWindow.show();
  return mainWindow.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayNamed()) {
    std::fprintf(stderr, "Orvane cannot start: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen).\n");
    return 1;
  }
  // Audio and video previews play through Qt Multimedia's ffmpeg back end.
  setenv("QT_MEDIA_BACKEND", "ffmpeg", 0);

  UiObjects::Create();
  int status = 0;
  {
    qInstallMessageHandler(&StartupMessageHandler);
    QApplication application(argc, argv);
    qInstallMessageHandler(nullptr);
    QApplication::setApplicationName(ApplicationName());
    crashreport::PrepareCrashReport();

    if (GetWindowsVersion() == 0) {
      ShowMessageBox(nullptr, QStringLiteral("Orvane does not support Win9x/ME!"));
    } else {
      crashreport::RunGuarded(&RunMainDialogGuarded, nullptr);
    }
    // Pixmaps, sounds and windows go while the application still exists.
    UiObjects::Destroy();
  }
  return status;
}
