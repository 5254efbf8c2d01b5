// The window long jobs run in. Run() shows the window and, once it is on screen and
// painted, calls the job from the window's own event loop with the window's progress
// sink, and closes the window when the job returns. The sink moves the bar and lets
// pending events through only when the shown percentage changes (bar form), or on every
// report (marquee form, for jobs that cannot measure their work), so a job reporting a
// million steps pumps about a hundred times. Between two reads of a drive the window
// also lets events through once kPumpIntervalMs has passed since it last did (a damaged
// disc can hold a read for seconds without a report). The window has no Cancel: the
// sink reports cancel only once the window is hidden or gone.
#pragma once

#include "Kernel/Base/Types.h"
#include "Kernel/Progress/Progress.h"
#include "Kernel/Volume/BetweenReads.h"
#include "ui/Dialogs/BarProgressSink.h"
#include "ui/Dialogs/ColorfulDialog.h"
#include "ui/Dialogs/EventPacer.h"

class QLabel;
class QProgressBar;
class QTimer;
class MarqueeBar;

using ProgressJob = void (*)(IProgress* sink, void* data);

class CProgressDlg : public CColorfulDialog, private IBetweenReads {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 146;
  static constexpr u32 kPumpIntervalMs = 400;
  // The bar's own range; 64-bit positions are scaled into it.
  static constexpr int kBarRange = BarProgressSink::kBarRange;

  explicit CProgressDlg(QWidget* parent);
  ~CProgressDlg() override;

  // Runs job with the sink and data inside the shown window; returns 1 when the job
  // has returned and the window has closed. May be called again with another job.
  int Run(ProgressJob job, void* data, const QString& caption, bool marquee);

  // The sink to give an engine object before Run (KProgressClient::SetProgress).
  IProgress* GetSink() { return &m_Sink; }

  // For tests and the screenshots: how often the sink let events through in the
  // last Run, the shown percentage and the marquee's block position.
  int GetPumpCount() const { return m_Pacer.GetPumpCount(); }
  int GetLastPercent() const { return m_nLastPercent; }
  int GetMarqueePosition() const;
  bool IsMarquee() const { return m_bMarquee; }
  QProgressBar* GetBar() const { return m_pBar; }

 private:
  // The bar sink that also lets events through on the window's cadence.
  class Sink : public BarProgressSink {
   public:
    explicit Sink(CProgressDlg* window) : BarProgressSink(window), m_pWindow(window) {}
    void SetMaxValue(u64 maximum) override;
    void SetValue(u64 value) override;

   private:
    QPointer<CProgressDlg> m_pWindow;
  };

  void RunJob();
  int BeforeDeviceRead(u64 firstSector, u32 count) override;

  Sink m_Sink{this};
  QProgressBar* m_pBar;
  QLabel* m_pNote;
  MarqueeBar* m_pMarquee;
  QTimer* m_pMarqueeTimer;
  EventPacer m_Pacer{kPumpIntervalMs};
  int m_nLastPercent = 0;
  ProgressJob m_pJob = nullptr;
  QString m_strCaption;
  void* m_pData = nullptr;
  bool m_bMarquee = false;
};

// The caption-less note shown while the file list is filtered; it does nothing itself.
class CWaitingDlg : public CColorfulDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 173;
  CWaitingDlg(QWidget* parent = nullptr);
};
