/*
 * Rations event handling during a long job by time.
 */
#include "ui/Dialogs/EventPacer.h"

#include <QCoreApplication>

#include "platform/Clock.h"

void EventPacer::Restart() {
  m_nLastPump = platform::GetTickCount();
  m_nPumps = 0;
}

void EventPacer::PumpWhenDue() {
  if (platform::GetTickCount() - m_nLastPump >= m_nInterval) Pump();
}

void EventPacer::Pump() {
  ++m_nPumps;
  // Stamped before the events run, so handling them counts towards the next interval.
  m_nLastPump = platform::GetTickCount();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}
