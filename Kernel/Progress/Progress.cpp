#include "Kernel/Progress/Progress.h"

#include "Kernel/Base/EngineObjects.h"

IProgress* GetNullProgress() { return &EngineObjects::NullProgress(); }

KProgressClient::KProgressClient() : m_pTarget(GetNullProgress()) {}

void KProgressClient::SetProgress(IProgress* sink) { m_pTarget = sink ? sink : GetNullProgress(); }
