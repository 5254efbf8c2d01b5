/*
 * Runs a long job on the user-interface thread behind a modal window, and builds a small waiting
 * popup. Run stores the job, queues RunJob and enters the dialog's loop; RunJob paints the window,
 * calls the job with the sink and ends the loop with accept. Meanwhile events get through from the
 * sink's SetValue and from BeforeDeviceRead, and the marquee's timer depends on them too.
 */
#include "ui/Dialogs/ProgressDlg.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "Kernel/Volume/ReadJob.h"
#include "ui/Dialogs/MarqueeBar.h"
#include "ui/Dialogs/OnScreenBeforeJob.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

CProgressDlg::CProgressDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent) {
  setWindowTitle(UiString(kIdsProgressTitle));
  // A caption but no system menu: no close box, so the window cannot be closed by hand.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  setFixedSize(380, 110);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 14);
  layout->setSpacing(12);
  m_pBar = new QProgressBar(this);
  m_pBar->setObjectName(QStringLiteral("progressBar"));
  m_pBar->setTextVisible(false);
  m_Sink.SetBar(m_pBar);
  m_pBar->setFixedHeight(20);
  m_pMarquee = new MarqueeBar(this);
  m_pMarquee->setFixedHeight(20);
  m_pNote = new QLabel(UiString(kIdsPleaseWait), this);
  layout->addWidget(m_pBar);
  layout->addWidget(m_pMarquee);
  layout->addWidget(m_pNote);
  layout->addStretch(1);

  m_pMarqueeTimer = new QTimer(this);
  m_pMarqueeTimer->setInterval(100);
  connect(m_pMarqueeTimer, &QTimer::timeout, m_pMarquee, &MarqueeBar::Advance);
}

CProgressDlg::~CProgressDlg() = default;

// Blocks while the job runs and returns 1 however it went, so an outcome has to travel through
// data.
int CProgressDlg::Run(ProgressJob job, void* data, const QString& caption, bool marquee) {
  m_pJob = job;
  m_pData = data;
  m_strCaption = caption;
  m_bMarquee = marquee;
  m_pMarquee->Reset();
  m_pBar->setVisible(!marquee);
  m_pMarquee->setVisible(marquee);
  if (marquee) {
    m_pMarqueeTimer->start();
  } else {
    m_pMarqueeTimer->stop();
  }
  setWindowTitle(caption);
  if (parentWidget()) {
    // move takes the top left corner, so half the window's size is subtracted: a parent centred at
    // (500, 400) puts this 380 by 110 window at (311, 346).
    move(parentWidget()->window()->frameGeometry().center() - rect().center());
  }
  // The job starts from the window's own loop, once the window is shown.
  QTimer::singleShot(0, this, &CProgressDlg::RunJob);
  exec();
  m_pMarqueeTimer->stop();
  return 1;
}

void CProgressDlg::RunJob() {
  PaintOnScreenBeforeJob(this);
  // Restarted after the wait for the window, so the interval and the pump count start with the
  // job.
  m_Pacer.Restart();
  if (m_pJob) {
    // Both scope objects end with this block, before accept closes the dialog.
    KReadJobScope job;
    KBetweenReadsScope betweenReads(this);
    m_pJob(&m_Sink, m_pData);
  }
  accept();
}

int CProgressDlg::BeforeDeviceRead(u64 /*firstSector*/, u32 /*count*/) {
  // Events go first, so a window hidden by one of them is reported as cancelled before this very
  // read.
  m_Pacer.PumpWhenDue();
  return m_Sink.IsCanceled();
}

int CProgressDlg::GetMarqueePosition() const { return m_pMarquee->Position(); }

void CProgressDlg::Sink::SetMaxValue(u64 maximum) {
  if (!m_pWindow) return;
  BarProgressSink::SetMaxValue(maximum);
  m_pWindow->m_nLastPercent = 0;
}

void CProgressDlg::Sink::SetValue(u64 value) {
  CProgressDlg* window = m_pWindow;
  if (!window) return;
  if (window->m_pBar->isVisible()) {
    // A total never set, or 0, shows an empty bar instead of dividing by zero.
    const u64 total = GetMaximum();
    // The product is formed in long double, so a large value cannot overflow: 5 of 200 gives 2.5,
    // cut to 2.
    const int percent =
        total == 0 ? 0 : static_cast<int>(std::min<long double>(100.0L, value * 100.0L / total));
    // An unchanged percent also skips the pump below, so a steadily rising job repaints about a
    // hundred times at most. In marquee mode the bar is hidden and each report pumps.
    if (percent == window->m_nLastPercent) return;
    window->m_nLastPercent = percent;
    BarProgressSink::SetValue(value);
    window->m_pBar->repaint();
  }
  window->m_Pacer.Pump();
}

// Builds the popup and nothing more: showing and closing it is up to the caller.
CWaitingDlg::CWaitingDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent) {
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setFixedSize(360, 70);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(UiString(kIdsFiltering), this);
  text->setObjectName(QStringLiteral("waitingText"));
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
}
