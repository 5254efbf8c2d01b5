// Faults inside a widget's timer event while the application's event loop runs under
// the crash guard, as a fault in one of the main window's handlers would.
#include <QApplication>
#include <QWidget>

#include "crashreport/CrashGuard.h"

namespace victim {

volatile int g_timerEvents = 0;

__attribute__((noinline, no_sanitize("address", "undefined"))) void FaultFromTimer() {
  volatile int* volatile target = nullptr;
  *target = 42;
}

class FaultingWidget : public QWidget {
 protected:
  void timerEvent(QTimerEvent*) override {
    FaultFromTimer();
    g_timerEvents = g_timerEvents + 1;  // keeps this frame: no tail call
  }
};

int RunWindow(void*) {
  FaultingWidget window;
  window.resize(200, 100);
  window.show();
  window.startTimer(0);
  return QApplication::exec();
}

}  // namespace victim

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  crashreport::PrepareCrashReport();
  return crashreport::RunGuarded(victim::RunWindow, nullptr);
}
