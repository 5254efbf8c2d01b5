/*
 * Checks how a signal number, its si_code, the fault address and the stack pointer together become
 * a Windows exception code. One table runs row by row through ExceptionCodeForSignal with a fixed
 * stack pointer. Its expectations use the library's own named constants, so a second test pins
 * several of those constants to literal numbers; a wrong constant would otherwise match itself. A
 * last test covers a stack pointer of zero.
 */
#include "crashreport/ExceptionCodes.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace crashreport;

TEST(ExceptionCodesTest, EachFaultHasTheCodeOfTheSameFaultOnWindows) {
  // For SIGSEGV the distance below this value decides the result. An address exactly
  // kStackOverflowReach below still counts as a stack overflow, and one byte further down is an
  // access violation, so the limit is inclusive.
  constexpr uint64_t kStack = 0x7ffd00010000;
  struct Case {
    int signal;
    int code;
    uint64_t address;
    uint32_t expected;
  };
  // The code matters as much as the signal: SIGBUS gives a misalignment for BUS_ADRALN but an
  // in-page error for the other two codes. SIGTERM is no fault and expects 0.
  const Case cases[] = {
      {SIGSEGV, SEGV_MAPERR, 0, kExceptionAccessViolation},
      {SIGSEGV, SEGV_ACCERR, 0x401000, kExceptionAccessViolation},
      // At or just below the stack pointer: the stack ran out.
      {SIGSEGV, SEGV_MAPERR, kStack - 8, kExceptionStackOverflow},
      {SIGSEGV, SEGV_ACCERR, kStack - kStackOverflowReach, kExceptionStackOverflow},
      {SIGSEGV, SEGV_MAPERR, kStack - kStackOverflowReach - 1, kExceptionAccessViolation},
      {SIGBUS, BUS_ADRERR, 0x7f0000001000, kExceptionInPageError},
      {SIGBUS, BUS_OBJERR, 0, kExceptionInPageError},
      {SIGBUS, BUS_ADRALN, 0x1001, kExceptionDatatypeMisalignment},
      {SIGFPE, FPE_INTDIV, 0, kExceptionIntDivideByZero},
      {SIGFPE, FPE_INTOVF, 0, kExceptionIntOverflow},
      {SIGFPE, FPE_FLTDIV, 0, kExceptionFltDivideByZero},
      {SIGFPE, FPE_FLTOVF, 0, kExceptionFltOverflow},
      {SIGFPE, FPE_FLTUND, 0, kExceptionFltUnderflow},
      {SIGFPE, FPE_FLTRES, 0, kExceptionFltInexactResult},
      {SIGFPE, FPE_FLTINV, 0, kExceptionFltInvalidOperation},
      {SIGFPE, FPE_FLTSUB, 0, kExceptionArrayBoundsExceeded},
      {SIGILL, ILL_ILLOPC, 0, kExceptionIllegalInstruction},
      {SIGILL, ILL_ILLOPN, 0, kExceptionIllegalInstruction},
      {SIGILL, ILL_PRVOPC, 0, kExceptionPrivInstruction},
      {SIGILL, ILL_PRVREG, 0, kExceptionPrivInstruction},
      {SIGABRT, SI_TKILL, 0, kStatusFatalAppExit},
      {SIGTERM, SI_USER, 0, 0u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExceptionCodeForSignal(c.signal, c.code, c.address, kStack), c.expected)
        << "signal " << c.signal << " code " << c.code << " address " << std::hex << c.address;
  }
}

TEST(ExceptionCodesTest, CodesAreTheWindowsValues) {
  EXPECT_EQ(kExceptionAccessViolation, 0xC0000005u);
  EXPECT_EQ(kExceptionIntDivideByZero, 0xC0000094u);
  EXPECT_EQ(kExceptionStackOverflow, 0xC00000FDu);
  EXPECT_EQ(kExceptionIllegalInstruction, 0xC000001Du);
  EXPECT_EQ(kExceptionInPageError, 0xC0000006u);
  EXPECT_EQ(kStatusFatalAppExit, 0x40000015u);
}

TEST(ExceptionCodesTest, NullAccessWithoutAStackPointerIsAnAccessViolation) {
  // Address 16 is numerically close to a stack pointer of 0, but that closeness must not turn a
  // null access into a stack overflow.
  EXPECT_EQ(ExceptionCodeForSignal(SIGSEGV, SEGV_MAPERR, 16, 0), kExceptionAccessViolation);
}

}  // namespace
