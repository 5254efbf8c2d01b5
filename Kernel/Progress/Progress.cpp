#include "Kernel/Progress/Progress.h"

namespace {

// Constant-initialised, so it exists before any engine object is constructed and
// outlives every one of them.
constinit IProgress g_nullProgress;

}  // namespace

IProgress* GetNullProgress() { return &g_nullProgress; }

KProgressClient::KProgressClient() : m_pTarget(GetNullProgress()) {}

void KProgressClient::SetProgress(IProgress* sink) { m_pTarget = sink ? sink : GetNullProgress(); }
