// Wizard page 2: the optical drives with capacity and drive letter; Next stores the
// chosen one in the recovery context, Refresh looks for drives again. Back passes over
// the Load Scan Result page to the Welcome page.
#pragma once

#include <QPixmap>
#include <vector>

#include "ui/Wizard/WizardPage.h"

class CSmallButton;
class QLabel;
class QTreeWidget;

class CRecoveryWizardPage_SelectDevice : public CWizardPage {
  Q_OBJECT

 public:
  static constexpr int kImageSize = 48;
  static constexpr int kRowImage = 2;

  explicit CRecoveryWizardPage_SelectDevice(QWidget* parent);

  void OnActivate(bool active) override;
  bool OnWizardBack() override;
  bool OnWizardNext() override;

  QTreeWidget* DeviceList() const { return m_pList; }
  CSmallButton* RefreshButton() const { return m_pRefresh; }

 public slots:
  void OnRefresh();

 protected:
  void OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillDeviceList();

  QTreeWidget* m_pList;
  QLabel* m_pPrompt;
  std::vector<QPixmap> m_Images;
  CSmallButton* m_pRefresh;
};
