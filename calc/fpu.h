#pragma once

// Floating-point faults are detected from the sticky status flags: a formula
// clears them, computes in extended precision, and StoreDouble() rounds the
// result to double and raises EInvalidOp, EZeroDivide or EOverflow for any
// fault flagged meanwhile (invalid first, then division by zero, then
// overflow). Underflow, denormal operands and inexact results are ignored.

// Sets the FP unit to the state every calculation runs in: extended precision,
// round to nearest, no traps, no fault flags (the ignored ones may stay).
void ResetFpu() noexcept;

// Clears the sticky fault flags (invalid, division by zero, overflow).
void ClearFpFaults() noexcept;

// True when a fault has been flagged since the last ClearFpFaults().
bool FaultFlagged() noexcept;

// Throws the exception of a fault flagged since the last ClearFpFaults(), and
// clears the flags; does nothing when none is flagged.
void RaiseFpFaults();

// Rounds a formula's extended result to the double it is stored as, then
// raises any fault flagged since ClearFpFaults(), the rounding's own overflow
// included.
double StoreDouble(long double value);

// Runs one formula: clears the flags, evaluates f() in extended precision and
// stores the result with StoreDouble().
template <class F>
double Formula(F&& f) {
  ClearFpFaults();
  return StoreDouble(f());
}
