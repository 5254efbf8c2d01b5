// The exception code the crash page shows for a fault signal: the code the same fault
// raises as a structured exception on Windows, so reports read alike on both.
#pragma once

#include <cstdint>

namespace crashreport {

inline constexpr uint32_t kExceptionAccessViolation = 0xC0000005;
inline constexpr uint32_t kExceptionInPageError = 0xC0000006;
inline constexpr uint32_t kExceptionIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
inline constexpr uint32_t kExceptionFltDivideByZero = 0xC000008E;
inline constexpr uint32_t kExceptionFltInexactResult = 0xC000008F;
inline constexpr uint32_t kExceptionFltInvalidOperation = 0xC0000090;
inline constexpr uint32_t kExceptionFltOverflow = 0xC0000091;
inline constexpr uint32_t kExceptionFltUnderflow = 0xC0000093;
inline constexpr uint32_t kExceptionIntDivideByZero = 0xC0000094;
inline constexpr uint32_t kExceptionIntOverflow = 0xC0000095;
inline constexpr uint32_t kExceptionPrivInstruction = 0xC0000096;
inline constexpr uint32_t kExceptionStackOverflow = 0xC00000FD;
inline constexpr uint32_t kExceptionDatatypeMisalignment = 0x80000002;
// What abort() ends a program with on Windows.
inline constexpr uint32_t kStatusFatalAppExit = 0x40000015;

// How far from the faulting stack pointer an access still counts as running off the
// end of the stack (a frame's own locals, a probe of a large frame).
inline constexpr uint64_t kStackOverflowReach = 64 * 1024;

// The code for a fault: the signal, its si_code, the address it names (si_addr) and the
// stack pointer at the fault. Signals that are not faults give 0.
uint32_t ExceptionCodeForSignal(int signal, int signalCode, uint64_t faultAddress,
                                uint64_t stackPointer);

}  // namespace crashreport
