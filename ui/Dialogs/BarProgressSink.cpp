/*
 * Feeds a job's progress to a bar with a fixed range. The maximum comes before the values, since
 * SetValue scales by the last one stored; reports without a window or bar are ignored.
 */
#include "ui/Dialogs/BarProgressSink.h"

#include <QProgressBar>
#include <algorithm>

int ScaledBarPosition(u64 value, u64 maximum, int range) {
  if (maximum == 0) return 0;
  // Dividing first avoids a 64-bit overflow of value * range: 1 of 4 is 0.25, position 268435456
  // of 1 << 30.
  const long double fraction = std::min<long double>(1.0L, static_cast<long double>(value) / maximum);
  return static_cast<int>(fraction * range);
}

void BarProgressSink::SetBar(QProgressBar* bar) {
  m_pBar = bar;
  m_pBar->setRange(0, kBarRange);
}

void BarProgressSink::SetMaxValue(u64 maximum) {
  if (!HasWindow()) return;
  m_nMaximum = maximum;
  m_pBar->setValue(0);
}

void BarProgressSink::SetValue(u64 value) {
  if (HasWindow()) m_pBar->setValue(ScaledBarPosition(value, m_nMaximum, kBarRange));
}

void BarProgressSink::Start() {
  if (HasWindow()) m_pBar->setValue(0);
}

void BarProgressSink::Finish() {
  if (!HasWindow()) return;
  m_pBar->setValue(m_pBar->maximum() - 1);
  m_pBar->setValue(m_pBar->maximum());
}

int BarProgressSink::IsCanceled() { return !m_pWindow || !m_pWindow->isVisible() ? 1 : 0; }
