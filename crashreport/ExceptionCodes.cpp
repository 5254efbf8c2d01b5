/*
 * Translates a signal and its si_code into a Windows exception code through nested switches.
 * SIGSEGV is the exception: there the distance between fault address and stack pointer decides,
 * not the si_code. The code keeps no state and allocates nothing.
 */
#include "crashreport/ExceptionCodes.h"

#include <csignal>

namespace crashreport {

namespace {

bool NearStackPointer(uint64_t address, uint64_t stackPointer) {
  // Subtracting the smaller from the larger keeps the unsigned result from wrapping. Address
  // 0x6FF8 with stack pointer 0x7000 gives 8, well within reach on either side. A zero stack
  // pointer counts as unknown, so a null access is not taken for an overflow.
  const uint64_t distance = address > stackPointer ? address - stackPointer : stackPointer - address;
  return stackPointer != 0 && distance <= kStackOverflowReach;
}

uint32_t CodeForFpe(int signalCode) {
  switch (signalCode) {
    case FPE_INTDIV: return kExceptionIntDivideByZero;
    case FPE_INTOVF: return kExceptionIntOverflow;
    case FPE_FLTDIV: return kExceptionFltDivideByZero;
    case FPE_FLTOVF: return kExceptionFltOverflow;
    case FPE_FLTUND: return kExceptionFltUnderflow;
    case FPE_FLTRES: return kExceptionFltInexactResult;
    case FPE_FLTSUB: return kExceptionArrayBoundsExceeded;
    // Also takes FPE_FLTINV and codes not listed above.
    default: return kExceptionFltInvalidOperation;
  }
}

}  // namespace

uint32_t ExceptionCodeForSignal(int signal, int signalCode, uint64_t faultAddress,
                                uint64_t stackPointer) {
  switch (signal) {
    case SIGSEGV:
      // A fault at the stack pointer is the stack running into its guard area.
      return NearStackPointer(faultAddress, stackPointer) ? kExceptionStackOverflow
                                                          : kExceptionAccessViolation;
    case SIGBUS:
      return signalCode == BUS_ADRALN ? kExceptionDatatypeMisalignment : kExceptionInPageError;
    case SIGFPE:
      return CodeForFpe(signalCode);
    case SIGILL:
      return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kExceptionPrivInstruction
                                                                  : kExceptionIllegalInstruction;
    case SIGABRT:
      return kStatusFatalAppExit;
    default:
      return 0;
  }
}

}  // namespace crashreport
