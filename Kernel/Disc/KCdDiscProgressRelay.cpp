/*
 * Forwards a reader's progress as zero, so its own scale never reaches the owner.
 */
#include "Kernel/Disc/KCdDiscProgressRelay.h"

void KCdDiscProgressRelay::SetValue(u64 value) {
  (void)value;
  m_pOwner->SetValue(0);
}
