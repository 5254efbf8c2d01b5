/*
 * Scans the selected volume from inside the modal window's own loop and shows position, counts and
 * remaining time. exec schedules RunPass, which prepares the buffer and calls ScanMedium; the
 * kernel's pass then calls back into PassHooks for each chunk and before drive reads. Figures are
 * first computed into members by ComputeDisplay and only later copied to the controls, at most
 * once per update interval. A stop closes the window, which the hooks learn from the sink. The
 * closing step in Function_EndScan runs after a stopped pass as well as a full one.
 */
#include "ui/Scan/ScanningDeviceDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cinttypes>
#include <memory>

#include "Kernel/Base/Trace.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/Device/VolumeGeometry.h"
#include "Kernel/Volume/ReadJob.h"
#include "Kernel/Volume/VolumeIO.h"
#include "platform/Clock.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Dialogs/OnScreenBeforeJob.h"
#include "ui/Dialogs/ProgressDlg.h"
#include "ui/Scan/RemainingTime.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

QLabel* MakeLabel(const QString& text, QWidget* parent, const char* objectName = nullptr) {
  auto* label = new QLabel(text, parent);
  if (objectName) label->setObjectName(QString::fromLatin1(objectName));
  return label;
}

// Works on a copy of the label's palette, so its other colours stay as they are.
void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

// Only the pointer to the readers is kept, so the vector must outlive the dialog. Null is allowed:
// the pass then runs with an empty list, and the closing step is skipped.
CScanningDeviceDlg::CScanningDeviceDlg(std::vector<IFileSystem*>* readers, QWidget* parent)
    : CColorfulDialog(kTemplateId, parent), m_pReaders(readers) {
  setWindowTitle(UiString(kIdsScanningTitle));
  // A caption without a close box: the pass is stopped with Cancel only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  setFixedSize(460, 316);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 14);
  layout->setSpacing(8);
  AddPosition(layout);
  AddCounts(layout);
  AddExplanations(layout);
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout;
  m_pCancel = new CDialogButton(UiString(kIdsCancel), this);
  m_pCancel->setObjectName(QStringLiteral("cancelButton"));
  m_pCancel->setFixedSize(88, 28);
  buttons->addStretch(1);
  buttons->addWidget(m_pCancel);
  layout->addLayout(buttons);
  connect(m_pCancel, &QPushButton::clicked, this, &CScanningDeviceDlg::reject);
}

void CScanningDeviceDlg::AddPosition(QVBoxLayout* layout) {
  m_pBar = new QProgressBar(this);
  m_pBar->setObjectName(QStringLiteral("progressBar"));
  m_pBar->setTextVisible(false);
  m_Sink.SetBar(m_pBar);
  m_pBar->setValue(0);
  m_pBar->setFixedHeight(20);
  layout->addWidget(m_pBar);

  auto* positionRow = new QHBoxLayout;
  m_pPercentText = MakeLabel(UiString(kIdsPercentNotYet), this, "percentText");
  m_pPositionText = MakeLabel(UiString(kIdsSectorNotYet), this, "positionText");
  m_pPositionText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  positionRow->addWidget(m_pPercentText);
  positionRow->addStretch(1);
  positionRow->addWidget(m_pPositionText);
  layout->addLayout(positionRow);
}

void CScanningDeviceDlg::AddCounts(QVBoxLayout* layout) {
  auto* counts = new QGridLayout;
  counts->setHorizontalSpacing(10);
  counts->setVerticalSpacing(6);
  m_pIsoText = MakeLabel(QStringLiteral("0"), this, "isoCountText");
  m_pUdfText = MakeLabel(QStringLiteral("0"), this, "udfCountText");
  m_pFatText = MakeLabel(QStringLiteral("0"), this, "fatCountText");
  m_pRawText = MakeLabel(QStringLiteral("0"), this, "rawCountText");
  m_pTotalText = MakeLabel(QStringLiteral("0"), this, "totalCountText");
  m_pRemainingText = MakeLabel(QString(), this, "remainingTimeText");
  SetTextColour(m_pRemainingText, QColor(0, 0, 255));
  counts->addWidget(MakeLabel(UiString(kIdsIsoJolietFiles), this), 0, 0);
  counts->addWidget(m_pIsoText, 0, 1);
  counts->addWidget(MakeLabel(UiString(kIdsUdfFiles), this), 0, 2);
  counts->addWidget(m_pUdfText, 0, 3);
  counts->addWidget(MakeLabel(UiString(kIdsFatFiles), this), 1, 0);
  counts->addWidget(m_pFatText, 1, 1);
  counts->addWidget(MakeLabel(UiString(kIdsRawFiles), this), 1, 2);
  counts->addWidget(m_pRawText, 1, 3);
  counts->addWidget(MakeLabel(UiString(kIdsTotalFilesFound), this), 2, 0);
  counts->addWidget(m_pTotalText, 2, 1);
  counts->addWidget(MakeLabel(UiString(kIdsRemainingTime), this), 3, 0);
  counts->addWidget(m_pRemainingText, 3, 1, 1, 3);
  counts->setColumnStretch(1, 1);
  counts->setColumnStretch(3, 1);
  layout->addLayout(counts);
}

void CScanningDeviceDlg::AddExplanations(QVBoxLayout* layout) {
  auto* rawGroup = new QGroupBox(UiString(kIdsWhatIsRaw), this);
  auto* rawLayout = new QVBoxLayout(rawGroup);
  auto* rawText = MakeLabel(UiString(kIdsRawExplained), rawGroup);
  rawText->setWordWrap(true);
  rawLayout->addWidget(rawText);
  layout->addWidget(rawGroup);

  auto* note = MakeLabel(UiString(kIdsResultSavedNote), this, "autoSaveNote");
  note->setWordWrap(true);
  SetTextColour(note, QColor(255, 0, 0));
  layout->addWidget(note);
}

CScanningDeviceDlg::~CScanningDeviceDlg() = default;

int CScanningDeviceDlg::exec() {
  // Reset here so that a dialog run again does not carry over the flags of the earlier pass.
  m_bScanStarted = false;
  m_bStopped = false;
  // The pass starts from the window's own loop, once the window is shown.
  QTimer::singleShot(0, this, &CScanningDeviceDlg::RunPass);
  return CColorfulDialog::exec();
}

// Asks before stopping. Yes goes to accept, not to the base reject, so a stopped pass ends with
// the same result as a full one. A hidden window has already ended, and no question is put for it.
void CScanningDeviceDlg::reject() {
  if (!isVisible()) return;
  if (ShowMessage(kIdsConfirmStop, -1, mb::kYesNo | mb::kIconQuestion) == mb::kIdYes) accept();
}

// The only way here to a Rejected result, which tells the caller that no pass took place. The
// message comes first, while the window still stands behind it.
void CScanningDeviceDlg::FailToStart(int messageId) {
  ShowMessage(messageId, -1, mb::kIconError);
  done(QDialog::Rejected);
}

// Runs on the window's thread from the timer set in exec. If the user stops the pass, accept ends
// exec's loop, but exec cannot return before this method does, so the closing step below is
// finished by then.
void CScanningDeviceDlg::RunPass() {
  PaintOnScreenBeforeJob(this);
  // One job from the pass's first read through the rebuilding at its end.
  KReadJobScope job;
  IVolumeIO* volume = GetRecoveryContext().GetSelectedVolume();
  if (!volume) {
    FailToStart(kIdsInternalError);
    return;
  }
  VolumeGeometry geometry{};
  // Drops whatever a failed call wrote. The total is then 0, which ComputeDisplay shows as 0.00%
  // instead of dividing by it.
  if (volume->GetGeometry(&geometry) != 0) geometry = VolumeGeometry{};
  m_nTotal = geometry.totalSectors;
  m_nPosition = 0;
  m_Stats = ScanStats{};
  m_Sink.SetMaxValue(m_nTotal);
  m_Sink.Start();

  const u32 chunkSectors = kernel::ChunkSectorsFor(volume);
  // The buffer is owned here; ScanMedium and the pass only borrow it until they return.
  std::unique_ptr<u8[]> buffer = kernel::MakeChunkBuffer(geometry.bytesPerSector, chunkSectors);
  if (!buffer) {
    // Without a buffer there is nothing to scan: say so and end, rather than stand
    // open with a pass that never began.
    FailToStart(kIdsScanBufferFailed);
    return;
  }

  ScanMedium(volume, buffer.get(), chunkSectors);

  TracePrint("CScanningDevice::IsCanceled()==FALSE\n");
  // Updates are spaced out in time, so the figures of the last chunks may have been computed
  // without being shown; this puts them on the labels.
  UpdateData();
  // Hidden now, unless a stop already ended the window.
  if (isVisible()) accept();
  TracePrint("CScanningDevice::progressDlg.CreatedDialog\n");
  {
    // No parent is given, as this window is hidden by now.
    CProgressDlg progress(nullptr);
    progress.Run(&Function_EndScan, this, UiString(kIdsCalculatingLayout), true);
  }
  m_Sink.Finish();
}

void CScanningDeviceDlg::ScanMedium(IVolumeIO* volume, u8* buffer, u32 chunkSectors) {
  // Gives the reference something to bind to when there are no readers; static, so it outlives the
  // call.
  static const std::vector<IFileSystem*> kNone;
  const std::vector<IFileSystem*>& readers = m_pReaders ? *m_pReaders : kNone;
  kernel::BeginSectorPass(volume, readers);
  m_bScanStarted = true;
  // The hooks need their start tick and chunk size before the scope below can bring them a read.
  m_Hooks.Start(platform::GetTickCount(), chunkSectors);
  // Ends with this method, so reads made later in the closing step no longer reach the hooks.
  KBetweenReadsScope betweenReads(&m_Hooks);
  m_bStopped = kernel::RunSectorPass(volume, readers, m_nTotal, chunkSectors, buffer, &m_Hooks).stopped;
}

void CScanningDeviceDlg::PassHooks::Start(u32 now, u32 chunkSectors) {
  m_nStartTick = now;
  // Counting from now makes the first update wait one whole interval.
  m_nLastUpdate = now;
  m_nChunkSectors = chunkSectors;
  m_nChunkStart = 0;
  m_bShownDuringChunk = false;
  m_Pacer.Restart();
}

bool CScanningDeviceDlg::PassHooks::IsStopRequested() {
  if (!m_pDialog->m_Sink.IsCanceled()) return false;
  TracePrint("IsWindowVisible==%d,IsWindow=%d\n", m_pDialog->isVisible() ? 1 : 0, 1);
  return true;
}

// Stores and computes but shows nothing; AfterChunk or a later read decides when the labels
// change.
void CScanningDeviceDlg::PassHooks::ChunkScanned(const ScanStats& stats, u64 position, u32 /*count*/) {
  m_pDialog->m_nPosition = position;
  m_pDialog->m_Stats = stats;
  m_pDialog->ComputeDisplay(position, m_nStartTick);
}

void CScanningDeviceDlg::PassHooks::AfterChunk(u64 position) {
  // The start of the next chunk, against which IsPassRead tests the coming reads: after position
  // 128 with 64 sectors a chunk, it is 192.
  m_nChunkStart = position + m_nChunkSectors;
  // A chunk whose reads already showed the figures leaves the next update to the next
  // read, which may be as slow: it then shows the sector it waits for.
  const bool shownDuringChunk = m_bShownDuringChunk;
  m_bShownDuringChunk = false;
  if (shownDuringChunk) return;
  // A skipped chunk moves the bar only.
  if (UpdateDue()) m_pDialog->ShowDisplay(position);
}

// Shows the sector about to be read when an update is due; otherwise it only lets events through
// at the pacer's rate.
int CScanningDeviceDlg::PassHooks::BeforeDeviceRead(u64 firstSector, u32 /*count*/) {
  // The order matters: UpdateDue restarts the interval when it says yes, so a read outside the
  // chunk must not reach it and use up the update.
  if (IsPassRead(firstSector) && UpdateDue()) {
    m_pDialog->ComputeDisplay(firstSector, m_nStartTick);
    m_pDialog->ShowDisplay(firstSector);
    m_bShownDuringChunk = true;
    // Painted now: the read may hold the thread for as long as the drive retries.
    m_Pacer.Pump();
  } else {
    m_Pacer.PumpWhenDue();
  }
  // Asked after the pump, so a stop confirmed during it is reported before this read begins.
  return m_pDialog->m_Sink.IsCanceled();
}

bool CScanningDeviceDlg::PassHooks::UpdateDue() {
  const u32 now = platform::GetTickCount();
  // The unsigned difference stays right when the tick counter wraps: from 4294967280 to 5 it is
  // 21.
  if (now - m_nLastUpdate < static_cast<u32>(m_pDialog->m_nUpdateInterval)) return false;
  m_nLastUpdate = now;
  return true;
}

bool CScanningDeviceDlg::PassHooks::IsPassRead(u64 firstSector) const {
  // The first test keeps the subtraction from wrapping below zero. With a start of 192 and 64
  // sectors, 192 to 255 pass and 256 does not.
  return firstSector >= m_nChunkStart && firstSector - m_nChunkStart < m_nChunkSectors;
}

// Fills the display members without touching a control. Position 250 of 1000 gives "25.00%" and
// "250/1000".
void CScanningDeviceDlg::ComputeDisplay(u64 position, u32 startTick) {
  const u64 total = m_nTotal;
  const ScanStats& stats = m_Stats;
  m_strPercent = QString::asprintf("%.2f%%", total ? static_cast<double>(position) / static_cast<double>(total) * 100.0
                                                   : 0.0);
  m_strPosition = QString::asprintf("%" PRId64 "/%" PRId64, static_cast<i64>(position), static_cast<i64>(total));
  m_nFatCount = static_cast<int>(stats.counts[kStatFatFiles]);
  m_nIsoCount = static_cast<int>(stats.counts[kStatIsoRecords]);
  m_nUdfCount = static_cast<int>(stats.counts[kStatUdfEntries]);
  m_nRawCount = static_cast<int>(stats.counts[kStatDeepScanHits]);
  m_nTotalCount = static_cast<int>(stats.counts[kStatFatFiles] + stats.counts[kStatIsoRecords] +
                                   stats.counts[kStatUdfEntries] + stats.counts[kStatDeepScanHits]);
  // Whole seconds, so 1999 ms count as 1. During the first second elapsed is 0, the estimate is 0
  // too, and the remaining time stays blank.
  const u32 elapsed = (platform::GetTickCount() - startTick) / 1000;
  m_strRemainingTime = scantime::FormatRemainingTime(scantime::RemainingSeconds(elapsed, position, total));
}

// The bar has its own position because the texts come from the last ComputeDisplay, which a
// skipped chunk does not call.
void CScanningDeviceDlg::ShowDisplay(u64 barPosition) {
  m_Sink.SetValue(barPosition);
  UpdateData();
}

void CScanningDeviceDlg::UpdateData() {
  // An empty string means nothing has been computed yet, as when the pass is stopped before its
  // first chunk; the "not yet" text then stays.
  m_pPercentText->setText(m_strPercent.isEmpty() ? UiString(kIdsPercentNotYet) : m_strPercent);
  m_pPositionText->setText(m_strPosition.isEmpty() ? UiString(kIdsSectorNotYet) : m_strPosition);
  m_pIsoText->setText(QString::number(m_nIsoCount));
  m_pFatText->setText(QString::number(m_nFatCount));
  m_pUdfText->setText(QString::number(m_nUdfCount));
  m_pRawText->setText(QString::number(m_nRawCount));
  m_pTotalText->setText(QString::number(m_nTotalCount));
  m_pRemainingText->setText(m_strRemainingTime);
}

// Static so that it can be passed as a plain function; data is the dialog that RunPass hands over,
// and sink takes the progress of the closing step.
void CScanningDeviceDlg::Function_EndScan(IProgress* sink, void* data) {
  auto* dialog = static_cast<CScanningDeviceDlg*>(data);
  TracePrint("CScanningDevice::Function_EndScan\n");
  if (dialog->m_pReaders) kernel::EndSectorPass(*dialog->m_pReaders, sink);
  TracePrint("exit CScanningDevice::Function_EndScan\n");
}

