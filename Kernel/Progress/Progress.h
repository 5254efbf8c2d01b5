// The progress sink of long engine jobs, and the forwarder the engine objects embed.
#pragma once

#include "Kernel/Base/Types.h"

// Phases a job announces; no sink acts on them.
enum ProgressPhase {
  kPhaseRefreshDevices = 0,
  kPhaseListFiles = 2,
  kPhaseWriteFile = 3,
  kPhaseBuildTree = 4,
};

// The base class is the sink that does nothing and never cancels.
class IProgress {
 public:
  virtual ~IProgress() = default;
  virtual void SetPhase(int phase) { (void)phase; }
  virtual void SetMaxValue(u64 maximum) { (void)maximum; }
  virtual void SetValue(u64 value) { (void)value; }
  virtual void Start() {}
  virtual void Finish() {}
  // Nonzero asks the job to stop.
  virtual int IsCanceled() { return 0; }
};

// The process-wide sink that does nothing.
IProgress* GetNullProgress();

class KProgressClient {
 public:
  KProgressClient();
  virtual ~KProgressClient() = default;

  virtual void SetPhase(int phase) { m_pTarget->SetPhase(phase); }
  virtual void SetMaxValue(u64 maximum) { m_pTarget->SetMaxValue(maximum); }
  virtual void SetValue(u64 value) { m_pTarget->SetValue(value); }
  virtual void Start() { m_pTarget->Start(); }
  virtual void Finish() { m_pTarget->Finish(); }
  virtual int IsCanceled() { return m_pTarget->IsCanceled(); }

  // Null brings back the sink that does nothing.
  void SetProgress(IProgress* sink);
  IProgress* GetProgress() const { return m_pTarget; }

 private:
  IProgress* m_pTarget;
};
