// A progress sink for tests: logs what a job reports and cancels when told to.
#pragma once

#include <string>
#include <vector>

#include "Kernel/Progress/Progress.h"

namespace testsupport {

class SpyProgress : public IProgress {
 public:
  // IsCanceled answers 1 from its cancelAtCall-th call on (1-based); 0 never cancels.
  int cancelAtCall = 0;
  int cancelChecks = 0;
  std::vector<std::string> calls;
  std::vector<u64> values;

  void SetPhase(int phase) override { calls.push_back("phase " + std::to_string(phase)); }
  void SetMaxValue(u64 maximum) override { calls.push_back("max " + std::to_string(maximum)); }
  void SetValue(u64 value) override { values.push_back(value); }
  void Start() override { calls.push_back("start"); }
  void Finish() override { calls.push_back("finish"); }
  int IsCanceled() override {
    ++cancelChecks;
    return cancelAtCall > 0 && cancelChecks >= cancelAtCall ? 1 : 0;
  }
};

}  // namespace testsupport
