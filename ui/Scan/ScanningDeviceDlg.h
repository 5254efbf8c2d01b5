// The sector pass of a Full Scan: reads every sector of the selected device's medium
// in chunks (16 sectors on an optical drive, else 512), hands each chunk to the
// file-system objects it was given, and shows the position, the per-file-system counts
// and the remaining time. The pass runs on the user-interface thread from the window's
// own loop once the window is on screen and painted, letting events through every
// 400 ms so that Cancel works; Cancel asks first, and a stop ends the pass before the
// next chunk. The figures are brought up to date once a second, after a chunk or before
// a read of the drive: over a damaged area, where each read can take the drive seconds,
// they show the sector being read and what the chunks before it found. At the end every
// object finishes its scan (Function_EndScan) in a progress window ("Calculating
// partition layout...").
//
// Used by the main window's Full Scan:
//   std::vector<IFileSystem*> readers{disc};
//   CScanningDeviceDlg dialog(&readers, nullptr);
//   if (dialog.exec() == QDialog::Accepted) { list, build, save... }
// exec() gives Accepted after every pass that began, stopped or not (End_ScanFS ran);
// Rejected only when no pass could begin (no volume, no chunk buffer): a message was
// shown and no object was started.
#pragma once

#include <QString>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/Progress/Progress.h"
#include "Kernel/Volume/BetweenReads.h"
#include "ui/Dialogs/BarProgressSink.h"
#include "ui/Dialogs/ColorfulDialog.h"
#include "ui/Dialogs/EventPacer.h"

class CDialogButton;
class IFileSystem;
class IVolumeIO;
class QLabel;
class QProgressBar;
class QVBoxLayout;

class CScanningDeviceDlg : public CColorfulDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 147;
  static constexpr int kPumpIntervalMs = 400;
  static constexpr int kUpdateIntervalMs = 1000;

  // readers: the objects that scan the chunks (not owned; the caller keeps the vector
  // alive until exec returns). The device read is the recovery context's selected one.
  CScanningDeviceDlg(std::vector<IFileSystem*>* readers, QWidget* parent);
  ~CScanningDeviceDlg() override;

  int exec() override;

  // Progress-window job: every reader of the dialog given as data finishes its scan
  // (End_ScanFS) with sink as its progress target.
  static void Function_EndScan(IProgress* sink, void* dialog);

  // After exec: whether the objects were started, and whether the user stopped.
  bool WasScanStarted() const { return m_bScanStarted; }
  bool WasStopped() const { return m_bStopped; }
  // Sectors of the medium and the start of the chunk last scanned.
  u64 GetTotalSectors() const { return m_nTotal; }
  u64 GetPosition() const { return m_nPosition; }

  // How often events are let through and the controls updated (ms); tests and the
  // screenshots make every chunk visible with 0.
  void SetIntervals(int pumpMs, int updateMs) {
    m_Hooks.SetPumpInterval(pumpMs);
    m_nUpdateInterval = updateMs;
  }

 public slots:
  // Esc, the Cancel button and closing the window: string 2029 as a Yes/No question;
  // Yes hides the window, which ends the pass.
  void reject() override;

 private:
  // The pass's hooks and the moment between two drive reads: events are let through
  // when the pump interval has passed, the figures are brought up to date when the
  // update interval has, and a stop is heard before the next read.
  class PassHooks : public kernel::ISectorPassHooks, public IBetweenReads {
   public:
    explicit PassHooks(CScanningDeviceDlg* dialog) : m_pDialog(dialog) {}
    void SetPumpInterval(int pumpMs) { m_Pacer.SetInterval(static_cast<u32>(pumpMs)); }
    void Start(u32 now, u32 chunkSectors);
    void BeforeChunk() override { m_Pacer.PumpWhenDue(); }
    bool IsStopRequested() override;
    void ChunkScanned(const ScanStats& stats, u64 position, u32 count) override;
    void AfterChunk(u64 position) override;
    int BeforeDeviceRead(u64 firstSector, u32 count) override;

   private:
    // True, and the interval counts from now, when the figures are due.
    bool UpdateDue();
    // Whether a read is the pass's own, of the chunk it reads now; a reader may read
    // elsewhere while it scans a chunk.
    bool IsPassRead(u64 firstSector) const;

    CScanningDeviceDlg* m_pDialog;
    EventPacer m_Pacer{kPumpIntervalMs};
    u32 m_nStartTick = 0;
    u32 m_nLastUpdate = 0;
    u32 m_nChunkSectors = 0;
    // The first sector of the chunk the pass reads now.
    u64 m_nChunkStart = 0;
    // A read of the chunk showed the figures.
    bool m_bShownDuringChunk = false;
  };

  // The parts of the window, top to bottom.
  void AddPosition(QVBoxLayout* layout);
  void AddCounts(QVBoxLayout* layout);
  void AddExplanations(QVBoxLayout* layout);

  void RunPass();
  void ScanMedium(IVolumeIO* volume, u8* buffer, u32 chunkSectors);
  // The display values for the pass standing at position, with the counts of the
  // chunks scanned so far.
  void ComputeDisplay(u64 position, u32 startTick);
  // The display values to the controls.
  void UpdateData();
  // The bar to barPosition and the display values to the controls.
  void ShowDisplay(u64 barPosition);
  // Ends the window without a pass, after telling why.
  void FailToStart(int messageId);

  BarProgressSink m_Sink{this};
  PassHooks m_Hooks{this};
  std::vector<IFileSystem*>* m_pReaders;
  QProgressBar* m_pBar;
  QString m_strPercent;
  QString m_strPosition;
  int m_nRawCount = 0;
  int m_nTotalCount = 0;
  CDialogButton* m_pCancel;
  QString m_strRemainingTime;
  int m_nIsoCount = 0;
  int m_nFatCount = 0;
  int m_nUdfCount = 0;

  QLabel* m_pPercentText;
  QLabel* m_pPositionText;
  QLabel* m_pIsoText;
  QLabel* m_pFatText;
  QLabel* m_pUdfText;
  QLabel* m_pRawText;
  QLabel* m_pTotalText;
  QLabel* m_pRemainingText;

  u64 m_nTotal = 0;
  u64 m_nPosition = 0;
  // The counts of the chunks scanned so far.
  ScanStats m_Stats{};
  int m_nUpdateInterval = kUpdateIntervalMs;
  bool m_bScanStarted = false;
  bool m_bStopped = false;
};
