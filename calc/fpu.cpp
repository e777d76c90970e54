#include "calc/fpu.h"

#include <xmmintrin.h>

#include <cfenv>

#include "calc/errors.h"

// The FP state by hand rather than through <cfenv>: glibc's feclearexcept and
// fesetenv save and load the whole x87 environment, which was a fifth of a
// cutting list's time. Reading the state is cheap and writing it is not
// (fnclex, fldcw and ldmxcsr wait for the FP instructions in flight), so each
// part is written only when it differs. This file is compiled on its own so
// that no FP operation of a formula is moved across these calls.
namespace {

// The x87 status word and MXCSR hold the flags at the same bits as FE_*.
static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08,
              "the x86 exception flag bits");

unsigned X87Status() noexcept {
  unsigned short status = 0;
  asm volatile("fnstsw %0" : "=m"(status));
  return status;
}

constexpr unsigned kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

unsigned FaultFlags() noexcept {
  return (X87Status() | _mm_getcsr()) & kFaults;
}

void ClearAllFlags() noexcept {
  asm volatile("fnclex");
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
}

}  // namespace

void ResetFpu() noexcept {
  // Extended precision, round to nearest, every exception masked (0x037F;
  // MinGW-w64 starts at 53 bits), no fault flags; MXCSR likewise (0x1F80) on
  // both platforms, as glibc's default environment has them.
  constexpr unsigned short kControl = 0x037F;
  constexpr unsigned kMxcsr = 0x1F80;
  unsigned short control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  if (control != kControl) asm volatile("fldcw %0" : : "m"(kControl));
  if ((_mm_getcsr() & ~0x3Fu) != kMxcsr) _mm_setcsr(kMxcsr);
  ClearFpFaults();
}

void ClearFpFaults() noexcept {
  // A fault flag is rare (the formula then throws); the ignored flags may stay.
  if (FaultFlags() != 0) ClearAllFlags();
}

bool FaultFlagged() noexcept {
  return FaultFlags() != 0;
}

void RaiseFpFaults() {
  const unsigned flags = FaultFlags();
  if (flags == 0) return;
  ClearAllFlags();
  if (flags & FE_INVALID) throw EInvalidOp();
  if (flags & FE_DIVBYZERO) throw EZeroDivide();
  throw EOverflow();
}

double StoreDouble(long double value) {
  // The volatile store pins the rounding (and its overflow flag) before the
  // flags are read.
  volatile double stored = static_cast<double>(value);
  const double result = stored;
  RaiseFpFaults();
  return result;
}
