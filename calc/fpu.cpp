#include "calc/fpu.h"

#include <xmmintrin.h>

#include <cfenv>

#include "calc/errors.h"

// The FP state by hand rather than through <cfenv>: glibc's feclearexcept and
// fesetenv save and load the whole x87 environment, which was a fifth of a
// cutting list's time. This file is compiled on its own so that no FP
// operation of a formula is moved across these calls.
namespace {

// The x87 status word and MXCSR hold the flags at the same bits as FE_*.
static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08,
              "the x86 exception flag bits");

unsigned X87Status() noexcept {
  unsigned short status = 0;
  asm volatile("fnstsw %0" : "=m"(status));
  return status;
}

}  // namespace

void ResetFpu() noexcept {
  // Extended precision, round to nearest, every exception masked (0x037F;
  // MinGW-w64 starts at 53 bits), no flags; MXCSR likewise (0x1F80) on both
  // platforms, as glibc's default environment has them.
  const unsigned short control = 0x037F;
  asm volatile("fldcw %0\n\tfnclex" : : "m"(control));
  _mm_setcsr(0x1F80);
}

void ClearFpFaults() noexcept {
  asm volatile("fnclex");
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
}

void RaiseFpFaults() {
  const unsigned flags = (X87Status() | _mm_getcsr()) & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (flags == 0) return;
  ClearFpFaults();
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
