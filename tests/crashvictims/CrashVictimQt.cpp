// Faults inside a widget's timer event while the program's main window runs under the
// crash guard, as a fault in one of the main window's handlers would.
#include <QApplication>
#include <QWidget>

#include "crashreport/CrashGuard.h"
#include "ui/MainWindow/RecoveryMainDlg.h"

namespace victim {

volatile int g_timerEvents = 0;

__attribute__((noinline, no_sanitize("address", "undefined"))) void FaultFromTimer() {
  volatile int* volatile target = nullptr;
  *target = 42;
}

class FaultingWidget : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void timerEvent(QTimerEvent*) override {
    FaultFromTimer();
    g_timerEvents = g_timerEvents + 1;  // keeps this frame: no tail call
  }
};

int RunWindow(void*) {
  CRecoveryMainDlg window;
  auto* faulting = new FaultingWidget(&window);
  faulting->startTimer(0);
  window.show();
  return window.exec();
}

}  // namespace victim

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  crashreport::PrepareCrashReport();
  return crashreport::RunGuarded(victim::RunWindow, nullptr);
}
