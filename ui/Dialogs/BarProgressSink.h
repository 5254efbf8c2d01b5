// The progress sink of a window with a bar: positions of up to 64 bits are scaled into
// the bar's own range, Finish fills it, and cancel is reported once the window is
// hidden or gone. A window that does more on a report (lets events through) derives
// and adds it.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Kernel/Base/Types.h"
#include "Kernel/Progress/Progress.h"

class QProgressBar;

// value of maximum as a position in [0, range]; 0 when maximum is 0, range past it.
int ScaledBarPosition(u64 value, u64 maximum, int range);

class BarProgressSink : public IProgress {
 public:
  // The bar's own range; positions are scaled into it.
  static constexpr int kBarRange = 1 << 30;

  explicit BarProgressSink(QWidget* window) : m_pWindow(window) {}
  // The window's bar, made after the sink; its range becomes kBarRange.
  void SetBar(QProgressBar* bar);

  void SetMaxValue(u64 maximum) override;
  void SetValue(u64 value) override;
  void Start() override;
  void Finish() override;
  int IsCanceled() override;

  u64 GetMaximum() const { return m_nMaximum; }

 protected:
  bool HasWindow() const { return !m_pWindow.isNull() && m_pBar; }
  QProgressBar* Bar() const { return m_pBar; }

 private:
  QPointer<QWidget> m_pWindow;
  QProgressBar* m_pBar = nullptr;
  u64 m_nMaximum = 0;
};
