// The quick-help page beside the program ("QuickHelp/index.htm"), shown where the
// file views appear after a scan.
#pragma once

#include <QTextBrowser>

class CQuickHelpWnd : public QTextBrowser {
  Q_OBJECT

 public:
  explicit CQuickHelpWnd(QWidget* parent = nullptr);

  // Loads the page; a missing page shows a plain note instead.
  void OnInitialUpdate();
  static QString PagePath();
};
