// The 32-pixel bar along the bottom of the main window: whether a filter is on, and
// the number and size of the found and of the checked files.
#pragma once

#include <QWidget>

#include "Kernel/Base/Types.h"

class CStatusBarWnd : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 32;

  explicit CStatusBarWnd(QWidget* parent = nullptr);

  // 1 shows "Filter: OFF", 0 "Filter: ON".
  void SetFilterOff(int off);
  void SetCounts(int foundCount, u64 foundBytes, int selectedCount, u64 selectedBytes);

  QString FilterText() const;
  // "Found files:%d (%s)    Selected files:%d (%s)" with the current values.
  QString CountsText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_bFilterOff = 1;
  int m_nFoundCount = 0;
  u64 m_nFoundBytes = 0;
  int m_nSelectedCount = 0;
  u64 m_nSelectedBytes = 0;
};
