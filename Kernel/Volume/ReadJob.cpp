#include "Kernel/Volume/ReadJob.h"

namespace {

// Jobs run on one thread; the engine starts none.
u64 g_nJobsBegun = 0;
u64 g_nCurrentJob = 0;
int g_nDepth = 0;

}  // namespace

KReadJobScope::KReadJobScope() {
  if (g_nDepth++ == 0) g_nCurrentJob = ++g_nJobsBegun;
}

KReadJobScope::~KReadJobScope() {
  if (--g_nDepth == 0) g_nCurrentJob = 0;
}

namespace kernel {

u64 CurrentReadJob() { return g_nCurrentJob; }

}  // namespace kernel
