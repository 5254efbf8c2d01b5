// The progress window as its jobs see it: shown before the job runs, pumping events
// only when the shown percentage moves, safe with totals of 0 and over 4 GiB, and
// answering cancel once hidden.
#include <QProgressBar>
#include <QtTest>

#include "ui/Dialogs/ProgressDlg.h"

namespace {

// Jobs receive this through Run's untyped data pointer and cast it back. The tests fill it by
// position (window, visibleWhenStarted, steps, total), so reordering the fields changes what those
// lists mean.
struct JobRecord {
  CProgressDlg* window = nullptr;
  bool visibleWhenStarted = false;
  u64 steps = 0;
  u64 total = 0;
  int canceledAt = -1;
  std::vector<int> barValues;
};

// Counts from 1 up to and including steps, so a record whose steps equal its total ends exactly at
// 100 percent.
void CountingJob(IProgress* sink, void* data) {
  auto* record = static_cast<JobRecord*>(data);
  record->visibleWhenStarted = record->window->isVisible();
  sink->SetMaxValue(record->total);
  for (u64 step = 1; step <= record->steps; ++step) sink->SetValue(step);
}

// Takes steps + 1 samples, 0 included, reading the bar right after each report. The step size is
// an integer division: steps must not be 0, and must divide total for the last sample to land on
// it.
void SamplingJob(IProgress* sink, void* data) {
  auto* record = static_cast<JobRecord*>(data);
  sink->SetMaxValue(record->total);
  for (u64 step = 0; step <= record->steps; ++step) {
    sink->SetValue(step * (record->total / record->steps));
    record->barValues.push_back(record->window->GetBar()->value());
  }
}

// Cancel is checked at the top of each step. The window is hidden in step 10 after that check, so
// step 10 still reports and step 11 is the first to see the cancel.
void HidingJob(IProgress* sink, void* data) {
  auto* record = static_cast<JobRecord*>(data);
  sink->SetMaxValue(100);
  for (int step = 0; step < 100; ++step) {
    if (sink->IsCanceled()) {
      record->canceledAt = step;
      return;
    }
    if (step == 10) record->window->hide();
    sink->SetValue(static_cast<u64>(step));
  }
}

void SilentJob(IProgress*, void*) {}

}  // namespace

class ProgressDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void aMillionStepsPumpAboutAHundredTimes() {
    CProgressDlg window(nullptr);
    JobRecord record{&window, false, 1000000, 1000000};
    QCOMPARE(window.Run(&CountingJob, &record, QStringLiteral("Counting"), false), 1);
    QVERIFY(record.visibleWhenStarted);
    // The percentage moves 100 times on its way from 0 to 100; the two bounds allow one pump
    // either side of that.
    QVERIFY2(window.GetPumpCount() <= 101, qPrintable(QString::number(window.GetPumpCount())));
    QVERIFY(window.GetPumpCount() >= 99);
    QCOMPARE(window.GetLastPercent(), 100);
    QVERIFY(!window.isVisible());
  }

  void marqueeFormPumpsOnEveryReport() {
    CProgressDlg window(nullptr);
    JobRecord record{&window, false, 500, 0};
    window.Run(&CountingJob, &record, QStringLiteral("Listing"), true);
    QCOMPARE(window.GetPumpCount(), 500);
    QVERIFY(window.IsMarquee());
  }

  void aTotalOfZeroNeverDivides() {
    CProgressDlg window(nullptr);
    // The form is not a marquee here, so the 1000 reports go through the percentage with a total
    // of 0.
    JobRecord record{&window, false, 1000, 0};
    window.Run(&CountingJob, &record, QStringLiteral("Nothing to measure"), false);
    QCOMPARE(window.GetLastPercent(), 0);
    QCOMPARE(window.GetBar()->value(), 0);
  }

  void positionsPastFourGiBMoveTheBarForward() {
    CProgressDlg window(nullptr);
    // 24 GiB in 64 steps is 384 MiB a step. A position cut to 32 bits would wrap at step 11 (4224
    // MiB), and the samples would no longer be in ascending order.
    JobRecord record{&window, false, 64, u64{24} << 30};
    window.Run(&SamplingJob, &record, QStringLiteral("Large disc"), false);
    QVERIFY(std::is_sorted(record.barValues.begin(), record.barValues.end()));
    QCOMPARE(record.barValues.back(), CProgressDlg::kBarRange);
    // Sample 32 stands at 12 GiB, half the total; the bar may lag the middle by less than 2
    // percent of its range.
    QVERIFY(record.barValues[32] > CProgressDlg::kBarRange / 2 - CProgressDlg::kBarRange / 50);
  }

  void hidingTheWindowCancelsAtTheNextCheck() {
    CProgressDlg window(nullptr);
    JobRecord record{&window};
    window.Run(&HidingJob, &record, QStringLiteral("Cancelled"), false);
    QCOMPARE(record.canceledAt, 11);
  }

  void aSecondRunShowsTheNewCaptionAndRestartsTheMarquee() {
    CProgressDlg window(nullptr);
    JobRecord record{&window, false, 300, 0};
    window.Run(&CountingJob, &record, QStringLiteral("First"), true);
    // SilentJob ignores both arguments, so null data is fine. It also never moves the block, so a
    // position left over from the first run's 300 reports would show up below.
    window.Run(&SilentJob, nullptr, QStringLiteral("Second"), true);
    QCOMPARE(window.windowTitle(), QStringLiteral("Second"));
    QCOMPARE(window.GetMarqueePosition(), 0);  // a job that never reports shows a frozen block
  }

  void theSinkOutlivingItsWindowIsHarmless() {
    IProgress* sink = nullptr;
    {
      CProgressDlg window(nullptr);
      sink = window.GetSink();
      QCOMPARE(sink->IsCanceled(), 1);  // not shown: a job would stop at once
    }
    (void)sink;
  }
};

QTEST_MAIN(ProgressDlgTest)
#include "ProgressDlgTest.moc"
