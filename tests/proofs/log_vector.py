# SPDX-License-Identifier: MIT
"""Gappa's check of the vector logarithm's rounding errors
(distributions/kernels/log_vector.h and log_array.h), the two parts that
differ from the scalar path's (log.h):

- the quotient: ph = RN(nh rh), pl = RN(nl rh + (nh rh - ph)), the
  remainder exact by the fused multiply-subtract, lies within QUOTIENT of
  (nh + nl) rh relative to it, for |nl| <= 2^-53 nh (scaled: nh in [1, 2],
  rh in [1/2, 1]; nothing underflows in the lanes that take it);
- a table lane's sum: with zh = m r - 1 exact and |zh| <= 0.001378 (the
  largest over the cells outside 2^-9 of 1, tests/proofs/log_cells.py),
  zl = RN(w r), |w| <= 1.5 2^-52, E ln2_hi + t_hi exact and beyond |s|
  (Fast2Sum), the steps of log_lanes give hi + lo within SUM, absolute, of
  E ln2 + t + c + zh - zh^2 / 2 + zl' - zh zl' + zh^2 (zh P(zh) + zl'),
  zl' = w r exactly, for E = 0, for E in [-961, -1] and, for the
  entropy's width (log_lane.h), in [1, 1024]. Against |log q| >=
  2^-9 in those lanes that is 2^-72 relative, well inside log_bracket
  beside the series' truncation (log.h).

Each run must also fail with the bound a hair tighter.

    python3 tests/proofs/log_vector.py [--gappa=gappa]"""

import gappa

QUOTIENT = ("2.7e-32", "2.3e-32")  # 2^-104.87; found 2^-104.9
SUM = ("1b-81", "1b-82")

QUOTIENT_SCRIPT = """@rnd = float<ieee_64, ne>;
nh = rnd(Nh);
nl = rnd(Nl);
rh = rnd(Rh);
ph = rnd(nh * rh);
pl = rnd(nl * rh + (nh * rh - ph));
x = (nh + nl) * rh;
{ nh in [1, 2] /\\ rh in [0.5, 1] /\\ nl / nh in [-1b-53, 1b-53] -> (ph + pl - x) / x in [-BOUND, BOUND] }
ph + pl - x -> pl - (nl * rh + (nh * rh - ph));
"""

SUM_SCRIPT = """@rnd = float<ieee_64, ne>;
zh = rnd(Zh);
w = rnd(W);
r = rnd(R);
t_hi = rnd(Th);
t_lo = rnd(Tl);
c = rnd(Cc);
e = rnd(Ee);
c3 = 6004799503160661b-54;
c4 = -1b-2;
c5 = 3602879701896397b-54;
c6 = -6004799503160661b-55;
c7 = 2573485501354569b-54;
c8 = -1b-3;
ln2_hi = 0x1.62e42fefa38p-1;
ln2_lo = 0x1.ef35793c7673p-45;
zl = rnd(w * r);
sq = rnd(zh * zh);
sq_lo = zh * zh - sq;
A = rnd(c4 * zh + c3);
B = rnd(c6 * zh + c5);
C = rnd(c8 * zh + c7);
high = rnd(sq * C + B);
p = rnd(sq * high + A);
inner = rnd(zh * p + zl);
tail = rnd(sq * inner);
s = rnd(zh - sq / 2);
alo0 = (zh - sq / 2) - s;
u = rnd(zl - sq_lo / 2);
v = rnd(u - zh * zl);
alo = rnd(alo0 + v);
b = e * ln2_hi + t_hi;
hh = rnd(b + s);
hl = (b + s) - hh;
tl = rnd(t_lo + c);
f = rnd(e * ln2_lo + tl);
g = rnd(f + alo);
low = rnd(hl + g);
lo = rnd(low + tail);
zlx = w * r;
Ax = c4 * zh + c3;
Bx = c6 * zh + c5;
Cx = c8 * zh + c7;
highx = zh * zh * Cx + Bx;
px = zh * zh * highx + Ax;
Vx = b + e * ln2_lo + t_lo + c + zh - zh * zh / 2 + zlx - zh * zlx + zh * zh * (zh * px + zlx);
{ Zh in [-0.001378, 0.001378] /\\ W in [-3b-53, 3b-53] /\\ R in [0.7, 1.42] /\\ Tl in [-1b-43, 1b-43]
  /\\ Cc in [-1b-50, 1b-50] /\\ Ee in RANGE /\\ Th in [-0.35, 0.35]
  -> hh + lo - Vx in [-BOUND, BOUND] }
hh + lo - Vx -> (lo - (low + tail)) + (low - (hl + g)) + (g - (f + alo)) + (f - (e * ln2_lo + tl))
  + (tl - (t_lo + c)) + (alo - (alo0 + v)) + (v - (u - zh * zl)) + (u - (zl - sq_lo / 2))
  + (zl - zlx) * (1 - zh) + (tail - zh * zh * (zh * px + zlx));
tail - zh * zh * (zh * px + zlx) -> (tail - sq * inner) + (sq - zh * zh) * inner
  + zh * zh * (inner - (zh * px + zlx));
inner - (zh * px + zlx) -> (inner - (zh * p + zl)) + zh * (p - px) + (zl - zlx);
p - px -> (p - (sq * high + A)) + (sq - zh * zh) * high + zh * zh * (high - highx) + (A - Ax);
high - highx -> (high - (sq * C + B)) + (sq - zh * zh) * C + zh * zh * (C - Cx) + (B - Bx);
"""


def claim(what, text, bounds):
    return (what, lambda bound: text.replace("BOUND", bound), *bounds)


if __name__ == "__main__":
    claims = [claim("quotient", QUOTIENT_SCRIPT, QUOTIENT)]
    ranges = ("[0, 0]", "[-961, -1]", "[1, 1024]")
    claims += [claim(f"sum, E in {e}", SUM_SCRIPT.replace("RANGE", e), SUM) for e in ranges]
    gappa.main(claims)
