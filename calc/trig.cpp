/*
 * Computes the sine and cosine of a long double. Arguments up to kQuarterPi go straight to the
 * kernels. Larger arguments below 2^63 are reduced first: the 64-bit mantissa is multiplied in
 * integers by 256 bits of 2/pi, which leaves a quadrant and a remainder held as a TWide pair. The
 * kernels write the remainder as the nearest table point i/64 plus an offset. They combine the
 * table's pair-precision sin and cos of that point with the offset through exact pair arithmetic,
 * then add short Taylor corrections in plain extended precision. The quadrant then picks which
 * kernel's result, and which sign, ExtendedSin and ExtendedCos return.
 */
#include "calc/trig.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Unsigned 128-bit integer, a GCC/Clang extension, used in Reduce for each 64-by-64-bit product
// and its carry; __extension__ keeps pedantic builds from warning about it.
__extension__ typedef unsigned __int128 TUInt128;

// Values carried as an unevaluated sum hi + lo, |lo| at most half an ulp of hi:
// about 128 significant bits from extended arithmetic (Dekker's products and
// Knuth's sums, exact in round-to-nearest at 64-bit precision).
struct TWide {
  // The value rounded to extended precision; lo holds what that rounding lost, and the pair stands
  // for their exact sum.
  long double hi;
  long double lo;
};

// With |a| >= |b| (or a zero operand), s - a is exact, so s plus the returned lo equals a + b
// exactly. Mul and Add use it only to renormalize a pair whose hi already dominates.
TWide FastTwoSum(long double a, long double b) {  // |a| >= |b|
  const long double s = a + b;
  return {s, b - (s - a)};
}

// Works without any ordering of a and b: bb is the part of b that reached s, and the two bracketed
// differences recover what the rounding cut from each operand.
TWide TwoSum(long double a, long double b) {
  const long double s = a + b;
  const long double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Splits a into two halves of 32 significant bits each.
void Split(long double a, long double& hi, long double& lo) {
  // Multiplying by 2^32 + 1 and subtracting back keeps the top 32 of a's 64 mantissa bits in hi,
  // and lo gets the rest exactly. Products of two halves therefore fit 64 bits without rounding.
  const long double t = 0x100000001p0L * a;
  hi = t - (t - a);
  lo = a - hi;
}

TWide TwoProduct(long double a, long double b) {
  long double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  const long double p = a * b;
  // Every half-product is exact, and the terms are added from the largest down, so this expression
  // is the exact rounding error of p.
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

TWide Mul(TWide a, TWide b) {
  // Only the hi-by-hi product needs to be exact. The cross terms are one pair-ulp smaller and are
  // added in ordinary precision, and a.lo * b.lo falls below the pair's precision and is dropped.
  TWide p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return FastTwoSum(p.hi, p.lo);
}

TWide Add(TWide a, TWide b) {
  // The two hi parts are summed exactly, the lo parts are folded into the error term, and
  // FastTwoSum restores |lo| below half an ulp of hi.
  TWide s = TwoSum(a.hi, b.hi);
  s.lo += a.lo + b.lo;
  return FastTwoSum(s.hi, s.lo);
}

// The extended value m * 2^e, m's top bit set.
long double MakeExtended(std::uint64_t m, int e) {
  // The integer m carries its top bit at weight 2^63, so m * 2^e has binary exponent e + 63,
  // stored with the extended bias of 16383. For example, m = 2^63 and e = -63 store exponent
  // 16383, which is 1.0. The sign bit stays clear, so the result is positive.
  const std::uint16_t exponent = static_cast<std::uint16_t>(e + 63 + 16383);
  // The buffer is zeroed so that any bytes past the 10-byte extended value stay zero.
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &m, 8);
  std::memcpy(bytes + 8, &exponent, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Constants from tools/trig_constants.py.

// floor(2/pi * 2^256), least significant word first.
constexpr std::uint64_t kTwoOverPi[4] = {0xFE5163ABDEBBC561ULL, 0xDB6295993C439041ULL,
                                         0xFC2757D1F534DDC0ULL, 0xA2F9836E4E441529ULL};
// The pair that scales Reduce's quarter-turn fraction back to radians.
constexpr TWide kHalfPi = {0xC90FDAA22168C235p-63L, -0xECE675D1FC8F8CBBp-129L};

// sin and cos of i/64, i = 0 .. 51, to 128 bits.
struct TSinCos {
  TWide sin;
  TWide cos;
};
// Holds entries for i = 0 to 51. The kernels only see r <= pi/4, and pi/4 * 64 + 0.5 is about
// 50.77, so SplitArgument's index stays within the table.
constexpr TSinCos kTable[52] = {{{0.0L, 0.0L}, {0x8000000000000000p-63L, 0.0L}},
                                {{0xFFFD55577776A76Bp-70L, -0xB639A9F077611ACFp-135L},
                                 {0xFFF8000AAAA4FA51p-64L, 0x8A280E97BCD59C8Ap-129L}},
                                {{0xFFF5557777437465p-69L, 0xFE41376D47919579p-134L},
                                 {0xFFE000AAA93E9589p-64L, 0xAEDB49D92928DF73p-129L}},
                                {{0xBFEE008197DD454Dp-68L, -0xDEFA374CBCCEE2A3p-134L},
                                 {0xFFB8035FEFCCF675p-64L, -0xED58192357AF9F27p-130L}},
                                {{0xFFD557776A76D5A6p-68L, -0xB6993425B4AD4D41p-134L},
                                 {0xFF800AAA4FA69A65p-64L, 0xE1EE6509BC42B71Fp-133L}},
                                {{0x9FD658968BAAD4DCp-67L, -0xC8A94CA345B0E6DFp-133L},
                                 {0xFF381A094F7B771Ap-64L, 0xBCC83690697C0C57p-133L}},
                                {{0xBFB808192A8720D8p-67L, -0xF4B9FFEBF97BFE07p-134L},
                                 {0xFEE035FBF35CDA63p-64L, 0x815A9AFC6DACA37Fp-130L}},
                                {{0xDF8DBC2B41C8EBD2p-67L, 0xC20EF52663E52B02p-133L},
                                 {0xFE78640074CD88F5p-64L, 0xF5E1B461AB08D957p-131L}},
                                {{0xFF5577743771AE50p-67L, 0xD350CE43F13F0B4Bp-133L},
                                 {0xFE00AA93EADE9B6Dp-64L, 0xF35094EFB78C672Bp-131L}},
                                {{0x8F869EBD7E757522p-66L, 0xD5ECD12CB6945E90p-134L},
                                 {0xFD791131E25E97ABp-64L, 0xA98F662EC4BA5983p-129L}},
                                {{0x9F598962EB365A90p-66L, -0xA665264D1BC1535Ep-131L},
                                 {0xFCE1A053E621438Bp-64L, 0xDAC18EDD188B7E15p-129L}},
                                {{0xAF227E7D09379521p-66L, 0xEF3E701D928A4A96p-131L},
                                 {0xFC3A6170F767AC73p-64L, 0xBAC7B3353A873C3Bp-129L}},
                                {{0xBEE0817DD795A8ADp-66L, 0xB50E23C97C2B12C4p-131L},
                                 {0xFB835EFCF670DD2Dp-64L, -0xC80C36DCB408AF61p-131L}},
                                {{0xCE9296867618919Cp-66L, 0x87B016226FA7D28Ap-131L},
                                 {0xFABCA467FB3CB8F2p-64L, -0xBE583F89C5731487p-130L}},
                                {{0xDE37C276E30CCB38p-66L, 0xD2B53D865582E452p-132L},
                                 {0xF9E63E1D9E8B6F6Fp-64L, 0xB8A5AEB96D7B6704p-130L}},
                                {{0xEDCF0AFDAD2E7D9Ap-66L, 0xEF9499C81F0D9651p-132L},
                                 {0xF90039843324F9B9p-64L, 0x8082D833096D97DAp-129L}},
                                {{0xFD5776A798ABB5D4p-66L, 0x9DEBDC7351E8B1AFp-131L},
                                 {0xF80AA4FBEF750BA8p-64L, -0xF859868D40D60EB8p-129L}},
                                {{0x866806779B21ACC1p-65L, -0xC28324F8AD1EEEB9p-130L},
                                 {0xF7058FDE0788DFC8p-64L, 0xB71FD10F13C9E84Ap-133L}},
                                {{0x8E1BEB2635C3B28Cp-65L, 0xEDFC1B9FE8FFC637p-133L},
                                 {0xF5F10A7BB77D3DFAp-64L, 0xC1DA8B5784278328p-132L}},
                                {{0x95C6EE21F5A4F915p-65L, 0xA7133E5B00D466E7p-130L},
                                 {0xF4CD261D3E6C15BBp-64L, 0xDA721D618C34AB00p-130L}},
                                {{0x9D6894BB4E9EC004p-65L, 0xF554121E0E69C511p-133L},
                                 {0xF399F500C9E9FD38p-64L, -0xA2CD51B384A8EF12p-129L}},
                                {{0xA50064D879E90304p-65L, 0xEE9AEC23AB20B082p-130L},
                                 {0xF2578A595224DD2Ep-64L, 0xD7F45D65F3398CEAp-129L}},
                                {{0xAC8DE4FD17ACB97Cp-65L, 0xE97587FC195C8A44p-130L},
                                 {0xF105FA4D66B607A6p-64L, 0xFA89C084E4A40887p-129L}},
                                {{0xB4109C51C6BFB44Fp-65L, -0x9202444AACE28B31p-132L},
                                 {0xEFA559F5EC3AEC3Ap-64L, 0x9D6066324F145A84p-129L}},
                                {{0xBB8812ABB2109E91p-65L, 0xA519D68926379761p-130L},
                                 {0xEE35BF5CCAC89053p-64L, -0xC9B889232CB16E07p-130L}},
                                {{0xC2F3D094134A4B15p-65L, -0xFC592814C7F06B68p-130L},
                                 {0xECB7417B8D4EE3FFp-64L, -0xF21516FE3156DC38p-130L}},
                                {{0xCA535F4FAA36252Cp-65L, 0xC7B065F02A102847p-130L},
                                 {0xEB29F839F201FD14p-64L, -0x8D90D2FB0DD2B0E2p-129L}},
                                {{0xD1A648E628664F2Ep-65L, 0xEF1C4AF313337712p-130L},
                                 {0xE98DFC6C6BE031E6p-64L, 0xDD3089CBDD18A75Bp-132L}},
                                {{0xD8EC182990B0B4A4p-65L, -0x90B2E67D464EB54Ep-130L},
                                 {0xE7E367D2956CFB17p-64L, -0x92ABDC357CC65FF5p-129L}},
                                {{0xE02458BD8A05191Ap-65L, -0xCC540B02CBF333C8p-136L},
                                 {0xE62A551594B970A7p-64L, 0xE162BA83A981C908p-129L}},
                                {{0xE74E971EA528F6D0p-65L, 0xDD7B494759FD810Cp-131L},
                                 {0xE462DFC670D421ABp-64L, 0xF468564048A3C51Bp-130L}},
                                {{0xEE6A60A994E4D21Bp-65L, -0xCE47A38099865318p-130L},
                                 {0xE28D245C58BAEF72p-64L, 0x89788CAAF000F10Ep-130L}},
                                {{0xF57743A2582F7F44p-65L, -0x9B43C9B027C8499Ap-130L},
                                 {0xE0A94032DBEA7CEEp-64L, -0x8444C4BA0A0A4CF5p-129L}},
                                {{0xFC74CF3B55E4B8CFp-65L, -0xD5EA1A5FEB97B4DFp-131L},
                                 {0xDEB7518814A7A932p-64L, -0x8866EE7DEC657C76p-129L}},
                                {{0x81B149CE34CAA5A5p-64L, -0xCD78397B01594AACp-131L},
                                 {0xDCB7777AC4207051p-64L, 0xD1E63C7D6F019D39p-129L}},
                                {{0x852010F4F0800521p-64L, 0xDE2F6375851D4F42p-130L},
                                 {0xDAA9D20860827064p-64L, -0x86B8FD85EA859B34p-134L}},
                                {{0x88868625B4E1DBB2p-64L, 0xC4CC404CC08949C8p-130L},
                                 {0xD88E820B1526311Ep-64L, -0xAA78410FCF9596B2p-130L}},
                                {{0x8BE472F9776D809Bp-64L, -0xD477E8EDBC29C299p-132L},
                                 {0xD665A937B4EF2B1Fp-64L, 0xDAA375ADB3114883p-129L}},
                                {{0x8F39A191B2BA6123p-64L, -0xB80B617C54B80058p-129L},
                                 {0xD42F6A1B9F0168CEp-64L, -0xFCE3D09C3726CFB2p-132L}},
                                {{0x9285DC9BC45DD9EAp-64L, 0xF40915EF33967106p-130L},
                                 {0xD1EBE81A95EE752Ep-64L, 0x9144D79A65ADD246p-129L}},
                                {{0x95C8EF544210EC0Cp-64L, -0xDC76C85AABEC2F5Dp-129L},
                                 {0xCF9B476C897C25C6p-64L, -0x80315E45819EE2A1p-129L}},
                                {{0x9902A58A45E27BEDp-64L, 0xD0825684D6CEBDAAp-129L},
                                 {0xCD3DAD1B5328A2E4p-64L, 0xB3F327E9EA211034p-129L}},
                                {{0x9C32CBA2B14156EFp-64L, 0xA4AD89F0AF32394Dp-133L},
                                 {0xCAD33F00658FE5E8p-64L, 0x812EF03CE99A839Bp-130L}},
                                {{0x9F592E9B66A9CF90p-64L, 0xD478F54782033309p-129L},
                                 {0xC85C23C26ED7B6F0p-64L, 0xA77AA3623C94B411p-131L}},
                                {{0xA2759C0E79C35582p-64L, 0xA4F8656ABEA80B83p-129L},
                                 {0xC5D882D2EE48030Cp-64L, 0xF80FA51D303C6901p-129L}},
                                {{0xA587E23555BB0808p-64L, 0xDA05738CC59BA526p-129L},
                                 {0xC348846BBD363134p-64L, -0xE003A802C45D8FCCp-129L}},
                                {{0xA88FCFEBD9A8DD48p-64L, -0xE861C48830EDE337p-131L},
                                 {0xC0AC518C8B6AE711p-64L, -0x8B90B8228DE69D4Ap-129L}},
                                {{0xAB8D34B36ACD9872p-64L, 0x8769A1F632EBF1D7p-131L},
                                 {0xBE0413F84F2A771Cp-64L, 0xC2928D51197E9B44p-129L}},
                                {{0xAE7FE0B5FC786B2Ep-64L, -0xD323C52A1D7EB6EFp-129L},
                                 {0xBB4FF632A908F73Fp-64L, -0xFAB9F18D1899B12Cp-130L}},
                                {{0xB167A4C90D63C424p-64L, 0x99EA9276F98477A8p-129L},
                                 {0xB890237D3BB3C285p-64L, -0x93D6BF58DFD280BEp-129L}},
                                {{0xB44452709A597529p-64L, 0xB226ECA8694B3A22p-133L},
                                 {0xB5C4C7D4F7DAE916p-64L, -0xA70F266169CB6CE6p-129L}},
                                {{0xB715BBE205EF06F2p-64L, -0xE530AFF5AA62DDB6p-129L},
                                 {0xB2EE0FEF5C65CF9Ap-64L, 0xF92E3320E22D00ECp-132L}}};

// sin d / d - 1 and cos d - 1 for |d| <= 1/128, from their Taylor series in
// d^2: good to 2^-80 of sin d and of 1.
long double SinCorrection(long double d2) {
  // Horner form in d2, with terms d2 up to d2^4. Since |d| <= 1/128, d2 <= 2^-14, so each further
  // power shrinks a term by at least that factor.
  return d2 * (-0xAAAAAAAAAAAAAAABp-66L +
               d2 * (0x8888888888888889p-70L +
                     d2 * (-0xD00D00D00D00D00Dp-76L + d2 * 0xB8EF1D2AB6399C7Dp-82L)));
}
// Same Horner scheme as SinCorrection, for the cos d - 1 series.
long double CosCorrection(long double d2) {
  return d2 * (-0x8000000000000000p-64L +
               d2 * (0xAAAAAAAAAAAAAAABp-68L +
                     d2 * (-0xB60B60B60B60B60Bp-73L + d2 * 0xD00D00D00D00D00Dp-79L)));
}

// r = a + d with a = i/64 the table's argument nearest to |r| <= pi/4.
struct TSplitArgument {
  // Entry for a = i/64 in kTable.
  const TSinCos* at;
  TWide d;
  // Only d.hi is squared: d2 feeds just the corrections, which are already tiny next to the main
  // terms.
  long double d2;
};

TSplitArgument SplitArgument(TWide r) {
  // Adding 0.5 and truncating rounds to the nearest i for r >= 0, so |d| <= 1/128. For example, r
  // = 0.3 gives 19.7, so i = 19, a = 0.296875 and d is about 0.003125.
  const int i = static_cast<int>(static_cast<double>(r.hi * 64 + 0.5L));
  // The TwoSum folds r.lo into the offset, so d keeps all of the reduced argument's precision.
  const TWide d = TwoSum(r.hi - i / 64.0L, r.lo);  // the difference is exact
  return {&kTable[i], d, d.hi * d.hi};
}

// sin(a + d) = sa + ca d + (ca d (sin d / d - 1) + sa (cos d - 1)), r >= 0.
long double SinKernel(TWide r) {
  const TSplitArgument x = SplitArgument(r);
  // The main terms sa + ca d are formed and added as pairs. rest is of order d^3 times a table
  // value, so plain extended precision is enough for it.
  const TWide cad = Mul(x.at->cos, x.d);
  const long double rest = cad.hi * SinCorrection(x.d2) + x.at->sin.hi * CosCorrection(x.d2);
  const TWide s = Add(x.at->sin, cad);
  // rest is added to s.lo before s.hi so that its bits survive instead of vanishing below hi's
  // ulp.
  return s.hi + (s.lo + rest);
}

// cos(a + d) = ca - sa d + (ca (cos d - 1) - sa d (sin d / d - 1)), r >= 0.
long double CosKernel(TWide r) {
  const TSplitArgument x = SplitArgument(r);
  // Mirrors SinKernel with the roles of sin and cos swapped; sa d is negated by negating both
  // halves of the pair.
  const TWide sad = Mul(x.at->sin, x.d);
  const long double rest = x.at->cos.hi * CosCorrection(x.d2) - sad.hi * SinCorrection(x.d2);
  const TWide c = Add(x.at->cos, {-sad.hi, -sad.lo});
  return c.hi + (c.lo + rest);
}

// Boundary between the direct kernel path and Reduce. Reduce rounds to the nearest quadrant, so
// its remainder also stays within it.
constexpr long double kQuarterPi = 0xC90FDAA22168C235p-64L;

// x = quadrant * pi/2 + r (negative: - r), 0 <= r <= pi/4.
struct TReduced {
  // Remainder in radians as a pair. After Reduce it lies in [0, pi/4], since the fraction is at
  // most half a quarter turn.
  TWide r;
  bool negative;
  // Reduce's increment can make the quadrant 4, and it is masked back to 0.
  unsigned quadrant;  // modulo 4
};

// For pi/4 < x < 2^63: x * 2/pi in integers (x = m * 2^e, e from -64 to -1),
// with 256 bits of 2/pi, so that the remainder keeps well over 100 bits even
// for the x nearest to a multiple of pi/2.
TReduced Reduce(long double x) {
  std::uint64_t m;
  std::uint16_t biased;
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof x);
  std::memcpy(&m, bytes, 8);
  std::memcpy(&biased, bytes + 8, 2);
  // The layout gives x = m * 2^e. For example, x = 1.0 reads a biased exponent of 16383, so e =
  // -63 and m = 2^63. The range pi/4 < x < 2^63 yields e from -64 (just above pi/4) to -1.
  const int e = (biased & 0x7FFF) - 16383 - 63;

  // p = m * floor(2/pi * 2^256); x * 2/pi = p * 2^(e - 256).
  std::uint64_t p[7] = {};
  TUInt128 carry = 0;
  for (int i = 0; i < 4; ++i) {
    // Schoolbook multiplication, one 64-bit word of the 2/pi bits at a time. carry holds the upper
    // half of each running sum.
    carry += static_cast<TUInt128>(m) * kTwoOverPi[i];
    p[i] = static_cast<std::uint64_t>(carry);
    carry >>= 64;
  }
  // The product fills p[0] to p[4]. p[5] and p[6] stay zero, so word() can read past the product's
  // top without leaving the array.
  p[4] = static_cast<std::uint64_t>(carry);
  auto word = [&p](int bit) {  // the 64 bits of p from the given one up
    const int w = bit / 64, b = bit % 64;
    // The b == 0 case is separate because shifting a 64-bit word by 64 is undefined.
    return b == 0 ? p[w] : (p[w] >> b) | (p[w + 1] << (64 - b));
  };
  // Bits of p at and above point are the integer part of x * 2/pi. For example, x = 1.0 puts the
  // point at bit 319.
  const int point = 256 - e;  // 257 to 320
  // Only the lowest two integer bits are kept: four quarter turns make a full period, so the
  // higher bits never change the result.
  unsigned quadrant = static_cast<unsigned>(word(point) & 3);
  // The 192 fraction bits just below the point, least significant word first, so f[2]'s top bit
  // has weight 1/2.
  std::uint64_t f[3] = {word(point - 192), word(point - 128), word(point - 64)};

  // Round to the nearest quadrant: a fraction of one half or more counts from
  // the next one, negatively.
  const bool negative = (f[2] >> 63) != 0;
  // A fraction of 3/4 becomes a remainder of 1/4, taken from the next quadrant with negative set.
  // Each remainder is then at most half a quarter turn.
  if (negative) {
    ++quadrant;
    unsigned borrow = 1;  // f = 2^192 - f
    for (std::uint64_t& w : f) {
      // Two's complement negation over 192 bits: the borrow passes on only while a word wraps
      // round to zero.
      w = ~w + borrow;
      borrow = borrow && w == 0;
    }
  }
  TWide fraction = {0, 0};  // f * 2^-192
  int top = 2;
  while (top >= 0 && f[top] == 0) --top;
  // Everything stays zero when the fraction is exactly zero. This also keeps __builtin_clzll,
  // which needs a nonzero argument, from ever seeing 0.
  if (top >= 0) {
    const int shift = __builtin_clzll(f[top]);
    const std::uint64_t below = top > 0 ? f[top - 1] : 0;
    const std::uint64_t below2 = top > 1 ? f[top - 2] : 0;
    const std::uint64_t hi = shift ? (f[top] << shift) | (below >> (64 - shift)) : f[top];
    const std::uint64_t lo = shift ? (below << shift) | (below2 >> (64 - shift)) : below;
    // For example, with top = 2 and shift = 1, the first set bit has weight 2^-2, and hi's top bit
    // (weight 2^63) times 2^(128 - 192 - 1) is exactly that weight.
    const int hiExp = 64 * top - 192 - shift;  // hi * 2^hiExp
    fraction.hi = MakeExtended(hi, hiExp);
    // lo is normalized on its own because its leading bits may be zero. It is only built when
    // nonzero, which keeps MakeExtended's top-bit requirement.
    if (lo != 0) {
      const int loShift = __builtin_clzll(lo);
      fraction.lo = MakeExtended(lo << loShift, hiExp - 64 - loShift);
    }
  }
  // The quadrant is masked with & 3 because the rounding increment may have taken it to 4.
  return {Mul(fraction, kHalfPi), negative, quadrant & 3};
}

// Below 2^-33, x^2/6 and x^2/2 are under 2^-67. That is less than half an ulp of 1 at 64-bit
// precision, which is 2^-64.
constexpr long double kTiny = 0x1p-33L;  // sin x rounds to x, cos x to 1
// Reduce's exponent arithmetic needs e <= -1, which means x < 2^63.
constexpr long double kLarge = 0x1p63L;

}  // namespace

long double ExtendedSin(long double x) {
  // Only a NaN fails x == x. Adding it to itself returns a quiet NaN.
  if (x != x) return x + x;
  const long double ax = x < 0 ? -x : x;
  // Returning x itself keeps its sign, including for -0.
  if (ax < kTiny) return x;
  // The kernels take r >= 0, so the oddness of sin is applied by negating the result.
  if (ax <= kQuarterPi) return x < 0 ? -SinKernel({ax, 0}) : SinKernel({ax, 0});
  // The negated comparison also catches infinities and sends them to NaN.
  if (!(ax < kLarge)) return std::numeric_limits<long double>::quiet_NaN();
  const TReduced red = Reduce(ax);
  auto sinR = [&red] { return red.negative ? -SinKernel(red.r) : SinKernel(red.r); };
  long double s = 0;
  // sin(q pi/2 + r) cycles through sin r, cos r, -sin r and -cos r. A negative remainder flips
  // only the sin terms, since cos(-r) = cos r.
  switch (red.quadrant) {
    case 0:
      s = sinR();
      break;
    case 1:
      s = CosKernel(red.r);
      break;
    case 2:
      s = -sinR();
      break;
    default:
      s = -CosKernel(red.r);
      break;
  }
  // Reduce worked on |x|, so the oddness of sin restores the sign here.
  return x < 0 ? -s : s;
}

long double ExtendedCos(long double x) {
  if (x != x) return x + x;
  const long double ax = x < 0 ? -x : x;
  // Cosine is even, so the sign of x never matters in this function.
  if (ax < kTiny) return 1;
  if (ax <= kQuarterPi) return CosKernel({ax, 0});
  if (!(ax < kLarge)) return std::numeric_limits<long double>::quiet_NaN();
  const TReduced red = Reduce(ax);
  auto sinR = [&red] { return red.negative ? -SinKernel(red.r) : SinKernel(red.r); };
  // cos(q pi/2 + r) cycles through cos r, -sin r, -cos r and sin r. A negative remainder reaches
  // only the sin terms, through sinR.
  switch (red.quadrant) {
    case 0:
      return CosKernel(red.r);
    case 1:
      return -sinR();
    case 2:
      return -CosKernel(red.r);
    default:
      return sinR();
  }
}
