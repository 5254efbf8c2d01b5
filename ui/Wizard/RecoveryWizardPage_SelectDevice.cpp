/*
 * Shows the devices known to the recovery context and turns the selected row into the context's
 * current device. The list is refilled from the device manager whenever the page becomes active;
 * Refresh has the context enumerate the devices first and then refills in the same way. Every row
 * carries its device index in Qt::UserRole, and OnWizardNext reads that index back instead of
 * trusting the row's position. The images are loaded in OnInitDialog, so that has to run before
 * the first fill for the rows to get an icon.
 */
#include "ui/Wizard/RecoveryWizardPage_SelectDevice.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <algorithm>

#include "Kernel/Base/Utilities.h"
#include "Kernel/Device/VolumeGeometry.h"
#include "Kernel/Volume/VolumeIO.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/Wizard/RecoveryWizardDlg.h"
#include "ui/Wizard/WizardImages.h"
#include "ui/resources/ArtIds.h"

CRecoveryWizardPage_SelectDevice::CRecoveryWizardPage_SelectDevice(QWidget* parent)
    : CWizardPage(parent),
      m_pList(new QTreeWidget(this)),
      m_pPrompt(new QLabel(UiString(kIdsInsertDiscPrompt), this)),
      m_pRefresh(new CSmallButton(UiString(kIdsRefresh), this)) {
  SetTitle(UiString(kIdsSelectDeviceTitle));
  m_pList->setObjectName(QStringLiteral("devices"));
  m_pList->setRootIsDecorated(false);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setUniformRowHeights(true);
  m_pPrompt->setWordWrap(true);
  m_pRefresh->setObjectName(QStringLiteral("refresh"));
  // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter start
  // a refresh.
  m_pRefresh->setAutoDefault(false);
  connect(m_pRefresh, &QPushButton::clicked, this, &CRecoveryWizardPage_SelectDevice::OnRefresh);
}

void CRecoveryWizardPage_SelectDevice::OnInitDialog() {
  CWizardPage::OnInitDialog();
  // A new wizard starts from nothing: the previous scan's readers go.
  GetRecoveryContext().GetFileSystemFactory().DestroyAll();
  // The order matters: kRowImage is 2, so the rows show the third image, kOpticalDrive.
  m_Images = LoadListImages({resources::bitmap::kDeviceListImage0, resources::bitmap::kDeviceListImage1,
                             resources::bitmap::kOpticalDrive},
                            kImageSize);
  m_pList->setIconSize(QSize(kImageSize, kImageSize));
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->clear();
  m_pList->setColumnCount(3);
  m_pList->setHeaderLabels({UiString(kIdsDevice), UiString(kIdsCapacity), UiString(kIdsDriveLetter)});
  m_pList->header()->setStretchLastSection(false);
  m_pList->header()->resizeSection(0, 250);
  m_pList->header()->resizeSection(1, 100);
  m_pList->header()->resizeSection(2, 100);
}

void CRecoveryWizardPage_SelectDevice::OnActivate(bool active) {
  if (active) FillDeviceList();
}

void CRecoveryWizardPage_SelectDevice::FillDeviceList() {
  m_pList->clear();
  KDeviceManager& devices = GetRecoveryContext().GetDeviceManager();
  const int count = devices.GetDeviceCount();
  // With no devices the loop below does not run, so the list stays empty after the message.
  if (count == 0) ShowMessageId(this, kIdsNoDevice, -1, mb::kIconError);
  for (int i = 0; i < count; ++i) {
    const DeviceRecord* found = devices.GetDeviceRecord(i);
    // A skipped device leaves a gap between row and index: if device 1 of 0, 1 and 2 has no
    // volume, rows 0 and 1 stand for devices 0 and 2.
    if (!found || !found->volume) continue;
    const DeviceRecord record = *found;
    VolumeGeometry geometry{};
    record.volume->GetGeometry(&geometry);
    QString capacity;
    if (record.sectorCount != 0) {
      std::string size;
      // The cast comes before the multiplication so that the product is formed in 64 bits: 2048
      // bytes times 4,000,000 sectors is 8,192,000,000, more than 32 bits hold.
      FormatSize(static_cast<i64>(static_cast<u64>(geometry.bytesPerSector) * record.sectorCount), &size);
      capacity = QString::fromStdString(size);
    } else {
      capacity = UiString(kIdsNoDisc);
    }
    std::string name;
    record.volume->GetDescription(&name);
    // Built with the tree as its parent, the item is appended and owned by it; the clear() of the
    // next fill deletes it.
    auto* row = new QTreeWidgetItem(m_pList);
    row->setText(0, QString::fromStdString(name));
    row->setData(0, Qt::UserRole, i);
    row->setText(1, capacity);
    row->setText(2, QString::fromStdString(record.drive));
    // m_Images is empty until OnInitDialog has run; the row then simply goes without an icon.
    if (kRowImage < static_cast<int>(m_Images.size())) row->setIcon(0, m_Images[kRowImage]);
  }
}

void CRecoveryWizardPage_SelectDevice::OnRefresh() {
  GetRecoveryContext().EnumerateDevices(this);
  FillDeviceList();
}

bool CRecoveryWizardPage_SelectDevice::OnWizardNext() {
  const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
  // An empty selection becomes -1 and is caught by the range check, before selected.first() is
  // used again.
  const int row = selected.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(selected.first());
  if (row < 0 || row >= m_pList->topLevelItemCount()) {
    ShowMessageId(this, kIdsSelectDevice, -1, mb::kIconInformation);
    return false;
  }
  const int index = selected.first()->data(0, Qt::UserRole).toInt();
  CRecoveryContext& context = GetRecoveryContext();
  const DeviceRecord* record = context.GetDeviceManager().GetDeviceRecord(index);
  // A row left from a device list that has since shrunk has no record: like a drive
  // without a disc, the user refreshes.
  if (!record || record->sectorCount == 0) {
    ShowMessageId(this, kIdsNoDiscPresent, -1, mb::kIconInformation);
    return false;
  }
  // The context is changed only once the record is known to exist and to have sectors; both
  // refusals above leave the earlier choice as it was.
  context.SelectDevice(index);
  return true;
}

bool CRecoveryWizardPage_SelectDevice::OnWizardBack() {
  // The frame moves to the Load Scan Result page; the queued Back moves on to Welcome.
  if (CRecoveryWizardDlg* wizard = GetWizard()) wizard->PostBackCommand();
  return true;
}

void CRecoveryWizardPage_SelectDevice::resizeEvent(QResizeEvent* event) {
  CWizardPage::resizeEvent(event);
  const int w = width();
  m_pPrompt->setGeometry(5, 60, w - 75, 30);
  // The button starts 5 pixels after the prompt ends (w - 70) and stops 2 pixels short of the
  // right edge.
  m_pRefresh->setGeometry(w - 65, 62, 63, 26);
  // A page 70 pixels high would give the list -20, so the height is held at 0.
  m_pList->setGeometry(5, 90, w - 10, std::max(0, height() - 90));
}
