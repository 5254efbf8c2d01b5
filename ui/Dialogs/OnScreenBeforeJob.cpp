#include "ui/Dialogs/OnScreenBeforeJob.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

bool IsExposed(QWidget* window) { return window->windowHandle() && window->windowHandle()->isExposed(); }

}  // namespace

void PaintOnScreenBeforeJob(QWidget* window, int waitMs) {
  if (!window->isVisible()) return;
  // The expose comes as an event; the timer ends the wait when none comes.
  QDeadlineTimer deadline(waitMs);
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(waitMs);
  while (window->isVisible() && !IsExposed(window) && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  if (!window->isVisible()) return;
  window->repaint();
  // What was painted reaches the display server when events are next let through.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}
