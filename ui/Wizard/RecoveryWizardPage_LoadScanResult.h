// Wizard page 1: the results earlier runs saved in the scan-result folder, newest first;
// Next loads the chosen one and ends the wizard. For a new scan the page is only passed.
#pragma once

#include <QPixmap>
#include <vector>

#include "ui/Wizard/ScanResultService.h"
#include "ui/Wizard/WizardPage.h"

class QLabel;
class QTreeWidget;

class CRecoveryWizardPage_LoadScanResult : public CWizardPage {
  Q_OBJECT

 public:
  static constexpr int kImageSize = 48;
  static constexpr int kRowImage = 2;

  explicit CRecoveryWizardPage_LoadScanResult(QWidget* parent);

  void OnActivate(bool active) override;
  bool OnWizardNext() override;

  QTreeWidget* ResultList() const { return m_pList; }
  const std::vector<ScanResultEntry>& Entries() const { return m_Entries; }

  // "%d-%d-%d %d:%d:%d" without leading zeros.
  static QString FormatSavedAt(const ScanSavedTime& time);

 protected:
  void OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* m_pPrompt;
  QTreeWidget* m_pList;
  std::vector<QPixmap> m_Images;
  std::vector<ScanResultEntry> m_Entries;
};
