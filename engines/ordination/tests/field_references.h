// The shapes of the references made offline for PCA's and CCA's randomization tests on the
// field's data (reference/near_misses.py writes near_misses.inc, reference/
// randomization_field.R writes randomization_field.inc), for the tests that include them.
#pragma once

namespace fieldref {

// A cell of a unit made the twin of the one before it but for this cell, set to t.
struct NearCell {
  const char* what;
  int row, column;
  double t;
};
// Exchanging rows a and b changes lambda_1 by `eigenvalue` and the rule's second statistic
// (CCA: the species-environment correlation; PCA: the pseudo-F ratio) by `second`, in
// exact arithmetic (mpmath, 50 digits).
struct NearArrangement {
  const char* what;
  int a, b;
  double eigenvalue, second;
};

// R's permutation p of each axis's eigenvalue and pseudo-F ratio, and the observed
// eigenvalues.
struct FieldPca {
  const char* data;
  bool correlation;
  double p[10], pf[10], observed[10];
};
// R's permutation p of lambda_1 and of the correlation, and their observed values.
struct FieldCca {
  const char* data;
  int hypothesis, q;
  double p[2], observed[2];
};

}  // namespace fieldref
