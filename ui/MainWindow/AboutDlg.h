// "About Orvane": the program's icon, its name and version, and OK.
#pragma once

#include "ui/Dialogs/ColorfulDialog.h"

class CAboutDlg : public CColorfulDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 100;
  explicit CAboutDlg(QWidget* parent = nullptr);
};
