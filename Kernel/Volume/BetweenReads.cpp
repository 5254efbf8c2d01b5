#include "Kernel/Volume/BetweenReads.h"

namespace {

// Jobs and their windows live on one thread; the engine starts none.
IBetweenReads* g_pWindow = nullptr;

}  // namespace

KBetweenReadsScope::KBetweenReadsScope(IBetweenReads* window) : m_pPrevious(g_pWindow) { g_pWindow = window; }

KBetweenReadsScope::~KBetweenReadsScope() { g_pWindow = m_pPrevious; }

namespace kernel {

int BeforeDeviceRead() { return g_pWindow ? g_pWindow->BeforeDeviceRead() : 0; }

}  // namespace kernel
