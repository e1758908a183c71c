// Two-tailed probability of a Student t statistic through the regularized
// incomplete beta function (continued fraction, even and odd steps, at most 100
// iterations). Single precision throughout except inside the log-gamma function.
// These routines report nothing: they return an error code for the engine to report
// (0, or 117 x outside [0, 1], 118 no convergence, 119 no degrees of freedom).
#pragma once

#include "fenwix/engine/error.h"

namespace fw::eng {

// ln Γ(x) for x > 0, computed in double and rounded to single.
float lnGamma(float x);

// The continued fraction of I_x(a, b). On 118 `result` holds the last approximation.
int betaContinuedFraction(float a, float b, float x, float& result);

// I_x(a, b); `result` is left unchanged on a failure.
int incompleteBeta(float a, float b, float x, float& result);

// p = I_{df/(df+t^2)}(df/2, 1/2); `p` is left unchanged on a failure.
int tProbability(float t, float df, float& p);

// The same in double precision throughout, for results printed with more digits
// than single precision holds: I_x(a, b) (a, b > 0, 0 <= x <= 1) by its continued
// fraction (Abramowitz and Stegun 26.5.8, modified Lentz), and the two-sided
// P(|T| >= |t|) for Student's T with df degrees of freedom.
double betaI(double a, double b, double x);
double studentTwoSided(double t, double df);

}  // namespace fw::eng
