#include "ui/Filter/AdvancedFilterDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/Base/FileTimes.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

// The pattern list's presets, in the order the list shows them.
constexpr int kPatternPresets[] = {
    kIdsPatternsOffice, kIdsPatternsArchives, kIdsPatternsMedia, kIdsPatternsPictures, kIdsPatternsPdfFlash,
};

// Digits only; an empty field is allowed while typing and refused at OK.
QValidator* DigitsOnly(QObject* parent) {
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), parent);
}

QToolButton* ArrowButton(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setFixedSize(16, 11);
  button->setAutoRepeat(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

CAdvancedFilterDlg::CAdvancedFilterDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent) {
  setWindowTitle(UiString(kIdsFilterTitle));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  m_pUseFilter = new QRadioButton(UiString(kIdsUseFilter), this);
  m_pNoFilter = new QRadioButton(UiString(kIdsNoFilter), this);
  auto* radios = new QButtonGroup(this);
  radios->addButton(m_pUseFilter);
  radios->addButton(m_pNoFilter);
  m_pByName = new QCheckBox(UiString(kIdsByName), this);
  m_pBySize = new QCheckBox(UiString(kIdsBySize), this);
  m_pByDate = new QCheckBox(UiString(kIdsByDate), this);
  m_pShowLost = new QCheckBox(UiString(kIdsShowLost), this);
  m_pShowNormal = new QCheckBox(UiString(kIdsShowNormal), this);
  m_pPattern = new QComboBox(this);
  m_pPattern->setEditable(true);
  m_pPattern->setInsertPolicy(QComboBox::NoInsert);
  // The pattern is what the user typed; a preset only counts when chosen from the list,
  // so typing is never completed to one.
  m_pPattern->setCompleter(nullptr);
  m_pDateKind = new QComboBox(this);
  m_pDateFrom = new QDateEdit(this);
  m_pDateTo = new QDateEdit(this);
  m_pDateKind->setMinimumWidth(96);
  for (QDateEdit* date : {m_pDateFrom, m_pDateTo}) {
    date->setMinimumWidth(112);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  m_pOk = new CDialogButton(UiString(kIdsOkKey), this);
  m_pCancel = new CDialogButton(UiString(kIdsCancelKey), this);
  m_pOk->setFixedSize(88, 28);
  m_pCancel->setFixedSize(88, 28);
  m_pOk->setDefault(true);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  grid->addWidget(m_pByName, 0, 0);
  grid->addWidget(m_pPattern, 0, 1, 1, 5);
  grid->addWidget(m_pBySize, 1, 0);
  auto* sizes = new QHBoxLayout;
  sizes->addWidget(new QLabel(UiString(kIdsFrom), this));
  sizes->addWidget(MakeSizeField(&m_pSizeFrom, 0));
  sizes->addWidget(new QLabel(UiString(kIdsTo), this));
  sizes->addWidget(MakeSizeField(&m_pSizeTo, 1));
  sizes->addWidget(new QLabel(UiString(kIdsKb), this));
  sizes->addStretch(1);
  grid->addLayout(sizes, 1, 1, 1, 5);
  grid->addWidget(m_pByDate, 2, 0);
  auto* dates = new QHBoxLayout;
  dates->addWidget(m_pDateKind);
  dates->addWidget(new QLabel(UiString(kIdsDateColon), this));
  dates->addWidget(m_pDateFrom);
  dates->addWidget(new QLabel(UiString(kIdsTo), this));
  dates->addWidget(m_pDateTo);
  dates->addStretch(1);
  grid->addLayout(dates, 2, 1, 1, 5);
  grid->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_pOk);
  buttons->addWidget(m_pCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 14);
  layout->setSpacing(10);
  layout->addWidget(m_pUseFilter);
  layout->addLayout(grid);
  layout->addSpacing(4);
  layout->addWidget(m_pShowLost);
  layout->addWidget(m_pShowNormal);
  layout->addWidget(m_pNoFilter);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(m_pUseFilter, &QRadioButton::clicked, this, [this] { EnableFilterControls(true); });
  connect(m_pNoFilter, &QRadioButton::clicked, this, [this] { EnableFilterControls(false); });
  connect(m_pOk, &QAbstractButton::clicked, this, &CAdvancedFilterDlg::accept);
  connect(m_pCancel, &QAbstractButton::clicked, this, &CAdvancedFilterDlg::reject);

  m_pDateKind->addItem(UiString(kIdsDateModified));
  for (int preset : kPatternPresets) m_pPattern->addItem(UiString(preset));
}

QWidget* CAdvancedFilterDlg::MakeSizeField(QLineEdit** field, int which) {
  auto* holder = new QWidget(this);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  *field = new QLineEdit(holder);
  (*field)->setValidator(DigitsOnly(*field));
  (*field)->setAlignment(Qt::AlignRight);
  (*field)->setFixedWidth(90);
  (*field)->installEventFilter(this);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  QToolButton* up = ArrowButton(Qt::UpArrow, holder);
  QToolButton* down = ArrowButton(Qt::DownArrow, holder);
  arrows->addWidget(up);
  arrows->addWidget(down);
  row->addWidget(*field);
  row->addLayout(arrows);
  holder->setFixedWidth(90 + 1 + 16);
  connect(up, &QToolButton::clicked, this, [this, which] { StepSize(which, +1); });
  connect(down, &QToolButton::clicked, this, [this, which] { StepSize(which, -1); });
  return holder;
}

void CAdvancedFilterDlg::StepSize(int which, int delta) {
  QLineEdit* field = SizeField(which);
  const qlonglong value = field->text().toLongLong();  // empty counts as 0
  const qlonglong next = delta < 0 ? std::max<qlonglong>(0, value - 1) : value + 1;
  field->setText(QString::number(next));
}

bool CAdvancedFilterDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == m_pSizeFrom || watched == m_pSizeTo)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      StepSize(watched == m_pSizeFrom ? 0 : 1, key == Qt::Key_Up ? +1 : -1);
      return true;
    }
  }
  return CColorfulDialog::eventFilter(watched, event);
}

QCheckBox* CAdvancedFilterDlg::CheckBox(int controlId) const {
  switch (controlId) {
    case 1010: return m_pByName;
    case 1011: return m_pBySize;
    case 1012: return m_pByDate;
    case 1016: return m_pShowLost;
    case 1019: return m_pShowNormal;
    default: return nullptr;
  }
}

void CAdvancedFilterDlg::EnableFilterControls(bool enable) {
  for (QWidget* control : std::initializer_list<QWidget*>{m_pByName, m_pBySize, m_pByDate, m_pShowLost,
                                                          m_pShowNormal, m_pPattern, m_pSizeFrom, m_pSizeTo,
                                                          m_pDateKind, m_pDateFrom, m_pDateTo}) {
    control->setEnabled(enable);
  }
}

void CAdvancedFilterDlg::UpdateControls() {
  m_pByName->setChecked(m_bByName);
  m_pBySize->setChecked(m_bBySize);
  m_pByDate->setChecked(m_bByDate);
  m_pShowLost->setChecked(m_bShowLost);
  m_pShowNormal->setChecked(m_bShowNormal);
  m_pPattern->setEditText(m_strPattern);
  m_pSizeFrom->setText(QString::number(m_s64SizeFromKB));
  m_pSizeTo->setText(QString::number(m_s64SizeToKB));
  // Zero dates show today, as a date picker does.
  const QDate today = QDate::currentDate();
  m_pDateFrom->setDate(m_ftDateFrom ? FileTimeToDateTime(m_ftDateFrom).date() : today);
  m_pDateTo->setDate(m_ftDateTo ? FileTimeToDateTime(m_ftDateTo).date() : today);
  (m_bUseFilter ? m_pUseFilter : m_pNoFilter)->setChecked(true);
  m_pDateKind->setCurrentIndex(0);
  EnableFilterControls(true);
}

void CAdvancedFilterDlg::showEvent(QShowEvent* event) {
  if (!m_bShownOnce) {
    m_bShownOnce = true;
    UpdateControls();
  }
  CColorfulDialog::showEvent(event);
}

bool CAdvancedFilterDlg::ReadControls() {
  for (QLineEdit* field : {m_pSizeFrom, m_pSizeTo}) {
    bool isInteger = false;
    field->text().toLongLong(&isInteger);
    if (!isInteger) {
      ShowMessageId(this, kIdsEnterInteger, -1, mb::kOk | mb::kIconWarning);
      field->setFocus();
      return false;
    }
  }
  m_bByName = m_pByName->isChecked();
  m_bBySize = m_pBySize->isChecked();
  m_bByDate = m_pByDate->isChecked();
  m_bShowLost = m_pShowLost->isChecked();
  m_bShowNormal = m_pShowNormal->isChecked();
  m_strPattern = m_pPattern->currentText();
  m_s64SizeFromKB = m_pSizeFrom->text().toLongLong();
  m_s64SizeToKB = m_pSizeTo->text().toLongLong();
  m_ftDateFrom = DateTimeToFileTime(QDateTime(m_pDateFrom->date(), QTime(0, 0), Qt::UTC));
  m_ftDateTo = DateTimeToFileTime(QDateTime(m_pDateTo->date(), QTime(0, 0), Qt::UTC));
  m_bUseFilter = m_pUseFilter->isChecked();
  return true;
}

void CAdvancedFilterDlg::accept() {
  if (!ReadControls()) {
    ShowMessageId(this, kIdsBadParameter, -1, mb::kOk | mb::kIconError);
    return;
  }
  m_nDateKind = m_pDateKind->currentIndex();
  if (m_bUseFilter) {
    static const QRegularExpression kWildOrList(QStringLiteral("[*;,]"));
    if (!m_strPattern.isEmpty() && !m_strPattern.contains(kWildOrList)) {
      m_strPattern = QStringLiteral("*") + m_strPattern + QStringLiteral("*");
    }
  } else {
    m_bByName = 0;
    m_bBySize = 0;
    m_bByDate = 0;
    m_strPattern.clear();
    m_bShowLost = 1;
    m_bShowNormal = 1;
  }
  CColorfulDialog::accept();
}
