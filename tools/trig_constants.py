#!/usr/bin/python3
"""Prints the constants of calc/trig.cpp: the bits of 2/pi, pi/2 as a sum of two
extended values, and the Taylor coefficients of sine and cosine (the leading
ones as sums of two extended values)."""
from fractions import Fraction
from math import factorial


def arctan_inv(n, bits):
    # arctan(1/n) * 2^bits, truncated, by its series in integers
    one = 1 << bits
    total, term, k, sign = 0, one // n, 1, 1
    while term:
        total += sign * (term // k)
        term //= n * n
        k += 2
        sign = -sign
    return total


GUARD = 64
BITS = 600
PI = Fraction(4 * (4 * arctan_inv(5, BITS + GUARD) - arctan_inv(239, BITS + GUARD)), 1 << (BITS + GUARD))


def extended(x):
    """The 64-bit-significand value nearest to x, as (literal, value)."""
    if x == 0:
        return "0.0L", Fraction(0)
    sign = "-" if x < 0 else ""
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    while Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    scaled = a / Fraction(2) ** (e - 63)
    m = scaled.numerator // scaled.denominator
    rest = scaled - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m & 1):
        m += 1
    value = Fraction(m) * Fraction(2) ** (e - 63)
    return f"{sign}0x{m:016X}p{e - 63}L", (-value if sign else value)


def pair(x):
    hi, vhi = extended(x)
    lo, _ = extended(x - vhi)
    return f"{{{hi}, {lo}}}"


two_over_pi = (2 / PI) * (1 << 256)
c = two_over_pi.numerator // two_over_pi.denominator
words = [(c >> (64 * i)) & ((1 << 64) - 1) for i in range(3, -1, -1)]
print("2/pi * 2^256, most significant word first:")
print(",\n".join(f"0x{w:016X}ULL" for w in words))
print("pi/2:", pair(PI / 2))
for name, first in (("sin", 1), ("cos", 0)):
    print(name + ":")
    for j in range(1, 13):
        coef = Fraction((-1) ** j, factorial(2 * j + first))
        print(f"  z^{j}: pair {pair(coef)}  single {extended(coef)[0]}")


def sin_cos(x, terms=40):
    """sin x and cos x of a rational x by their series, far beyond 128 bits."""
    s, c, term = Fraction(0), Fraction(0), Fraction(1)
    for n in range(2 * terms):
        if n % 4 == 0:
            c += term
        elif n % 4 == 1:
            s += term
        elif n % 4 == 2:
            c -= term
        else:
            s -= term
        term = term * x / (n + 1)
    return s, c


print("sin and cos of i/64 for i = 0 .. 51:")
for i in range(52):
    s, c = sin_cos(Fraction(i, 64))
    print(f"    {{{pair(s)}, {pair(c)}}},")
