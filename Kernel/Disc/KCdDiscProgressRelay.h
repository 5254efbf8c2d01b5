// The sink the disc object gives the readers it drives. Any progress value becomes a
// value of 0 on the disc object's own progress client, which only keeps the caller's
// window pumping; phases, maximums, starts and finishes are dropped, and a reader
// driven by the disc object never sees a cancel.
#pragma once

#include "Kernel/Progress/Progress.h"

class KCdDiscProgressRelay : public IProgress {
 public:
  explicit KCdDiscProgressRelay(KProgressClient* owner) : m_pOwner(owner) {}

  void SetPhase(int) override {}
  void SetMaxValue(u64) override {}
  void SetValue(u64 value) override;
  void Start() override {}
  void Finish() override {}
  int IsCanceled() override { return 0; }

 private:
  KProgressClient* m_pOwner;
};
