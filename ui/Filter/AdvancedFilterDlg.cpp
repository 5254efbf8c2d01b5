/*
 * Builds the filter dialog's controls, steps and checks its size fields, and turns the controls
 * into a FilterSettings on OK. The constructor makes the controls before laying them out, because
 * the layout uses their pointers; the two size fields are made during the layout. The first show
 * sets the starting choices, and the two radio buttons then switch the criteria controls on and
 * off. accept() checks both sizes and only then reads the controls into m_Settings.
 */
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
#include "ui/Filter/FilterPatterns.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

// The pattern list's presets, in the order the list shows them.
constexpr int kPatternPresets[] = {
    kIdsPatternsOffice, kIdsPatternsArchives, kIdsPatternsMedia, kIdsPatternsPictures, kIdsPatternsPdfFlash,
};

// Digits only; an empty field is allowed while typing and refused at OK.
QValidator* DigitsOnly(QObject* parent) {
  // Eighteen digits at most keep the typed number inside a signed 64-bit integer, whose largest
  // value has nineteen. The validator belongs to parent, which deletes it.
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), parent);
}

// Auto-repeat sends clicked again and again while the button is held, so a held arrow keeps
// stepping. Without focus the button stays out of the Tab order and leaves the cursor in the
// field.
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
  MakeControls();
  LayOutControls();

  // setChecked() does not send clicked, so code that sets the radios must call
  // EnableFilterControls() itself, as ShowStartingChoices() does.
  connect(m_pUseFilter, &QRadioButton::clicked, this, [this] { EnableFilterControls(true); });
  connect(m_pNoFilter, &QRadioButton::clicked, this, [this] { EnableFilterControls(false); });
  connect(m_pOk, &QAbstractButton::clicked, this, &CAdvancedFilterDlg::accept);
  connect(m_pCancel, &QAbstractButton::clicked, this, &CAdvancedFilterDlg::reject);

  m_pDateKind->addItem(UiString(kIdsDateModified));
  // The first entry added becomes current and puts its text in the edit field;
  // ShowStartingChoices() clears that before the dialog is seen.
  for (int preset : kPatternPresets) m_pPattern->addItem(UiString(preset));
}

// The controls in the order Tab visits them; the size fields follow with the layout.
void CAdvancedFilterDlg::MakeControls() {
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
}

void CAdvancedFilterDlg::LayOutControls() {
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
  // The dialog stays at the size its layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Makes one size field with its two arrows and stores the edit in the dialog member that field
// points to. The value of which must agree with SizeField(), 0 for the lower size and 1 for the
// upper, because the arrows find their field through it. The event filter lets the Up and Down
// keys step the edit too.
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

// The text is the only store of the number: it is parsed, changed by one and written back. From 1
// a step down gives 0 and a further one stays at 0; from an empty field a step up gives 1.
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
      // The key is used up here, so the edit does not act on it as well.
      return true;
    }
  }
  return CColorfulDialog::eventFilter(watched, event);
}

// The radio buttons are left out so that the user can switch back. The size fields are used
// without a null check, so LayOutControls() must have run.
void CAdvancedFilterDlg::EnableFilterControls(bool enable) {
  for (QWidget* control : std::initializer_list<QWidget*>{m_pByName, m_pBySize, m_pByDate, m_pShowLost,
                                                          m_pShowNormal, m_pPattern, m_pSizeFrom, m_pSizeTo,
                                                          m_pDateKind, m_pDateFrom, m_pDateTo}) {
    control->setEnabled(enable);
  }
}

void CAdvancedFilterDlg::ShowStartingChoices() {
  m_pByName->setChecked(true);
  m_pBySize->setChecked(false);
  m_pByDate->setChecked(false);
  m_pShowLost->setChecked(true);
  m_pShowNormal->setChecked(true);
  m_pPattern->setEditText(QString());
  m_pSizeFrom->setText(QStringLiteral("0"));
  m_pSizeTo->setText(QStringLiteral("0"));
  // No date chosen yet: both show today, as a date picker does.
  const QDate today = QDate::currentDate();
  m_pDateFrom->setDate(today);
  m_pDateTo->setDate(today);
  m_pUseFilter->setChecked(true);
  m_pDateKind->setCurrentIndex(0);
  EnableFilterControls(true);
}

void CAdvancedFilterDlg::showEvent(QShowEvent* event) {
  // Only the first show sets the starting choices; showing the same dialog again keeps what the
  // user entered.
  if (!m_bShownOnce) {
    m_bShownOnce = true;
    ShowStartingChoices();
  }
  CColorfulDialog::showEvent(event);
}

// An empty field fails here, although StepSize() counts it as 0. The check stops at the first bad
// field, so two bad fields are reported one at a time.
bool CAdvancedFilterDlg::SizesAreIntegers() {
  for (QLineEdit* field : {m_pSizeFrom, m_pSizeTo}) {
    bool isInteger = false;
    field->text().toLongLong(&isInteger);
    if (!isInteger) {
      ShowMessageId(this, kIdsEnterInteger, -1, mb::kOk | mb::kIconWarning);
      field->setFocus();
      return false;
    }
  }
  return true;
}

FilterSettings CAdvancedFilterDlg::ReadControls() const {
  FilterSettings chosen;
  // The fields hold KB and the filter takes bytes, so 10 becomes 10240.
  chosen.minSize = m_pSizeFrom->text().toLongLong() * 1024;
  chosen.maxSize = m_pSizeTo->text().toLongLong() * 1024;
  // Both dates are read as UTC days, with no shift for the local time zone. The range runs from
  // midnight to the end of the last day, so the same date in both fields covers that whole day.
  chosen.minTime = DateTimeToFileTime(QDateTime(m_pDateFrom->date(), QTime(0, 0), Qt::UTC));
  chosen.maxTime = EndOfDay(DateTimeToFileTime(QDateTime(m_pDateTo->date(), QTime(0, 0), Qt::UTC)));
  chosen.dateKind = m_pDateKind->currentIndex();
  // Sizes, times and the date kind are filled in by now; the switches and patterns below keep the
  // defaults of FilterSettings.
  if (!m_pUseFilter->isChecked()) return chosen;  // no test, both kinds of files shown
  chosen.useName = m_pByName->isChecked();
  chosen.useSize = m_pBySize->isChecked();
  chosen.useDate = m_pByDate->isChecked();
  chosen.showDeleted = m_pShowLost->isChecked();
  chosen.showNormal = m_pShowNormal->isChecked();
  // A bare word is looked for anywhere in the name.
  QString pattern = m_pPattern->currentText();
  static const QRegularExpression kWildOrList(QStringLiteral("[*;,]"));
  // For example, report becomes *report*, while *.doc stays as it is. A comma or semicolon also
  // leaves the text alone, so report,letter is cut into two patterns without stars. A question
  // mark does not count here: a?c becomes *a?c*.
  if (!pattern.isEmpty() && !pattern.contains(kWildOrList)) pattern = QStringLiteral("*") + pattern + QStringLiteral("*");
  chosen.patterns = SplitFilterPatterns(pattern);
  return chosen;
}

// A bad size keeps the dialog open and m_Settings untouched; the user sees the message from
// SizesAreIntegers() and then this one. The settings are stored before the base accept() ends the
// dialog, because the caller reads them after that.
void CAdvancedFilterDlg::accept() {
  if (!SizesAreIntegers()) {
    ShowMessageId(this, kIdsBadParameter, -1, mb::kOk | mb::kIconError);
    return;
  }
  m_Settings = ReadControls();
  CColorfulDialog::accept();
}
