# Every order of the rows of the second matrix of two 6-row cases, for the test that
# checks the Monte Carlo test's statistic of each order: vegan's cca of the main
# matrix on the reordered variables, its eigenvalues (canonical, then unconstrained)
# and its species-environment correlations. Run once offline:
#   Rscript cca_orders.R > cca_orders.inc
# Case 1: vegan's dune rows 1-6 (the 18 species present there) against dune.env's A1
# and Moisture (as numbers); case 2: the same rows against A1 alone, whose axes 2 and
# 3 are unconstrained. Orders are lexicographic: order o puts row perm[i] of the
# second matrix beside row i of the main matrix.
suppressMessages(library(vegan))
x <- matrix(c(1, 0, 0, 0, 0, 0, 0, 4, 7, 0, 4, 2, 0, 0, 0, 0, 0, 0,
              3, 0, 2, 0, 3, 4, 0, 4, 5, 0, 4, 7, 0, 0, 5, 0, 5, 0,
              0, 4, 7, 0, 2, 0, 0, 4, 6, 0, 5, 6, 0, 0, 2, 0, 2, 2,
              0, 8, 2, 0, 2, 3, 2, 4, 5, 0, 4, 5, 0, 5, 2, 0, 1, 2,
              2, 0, 0, 4, 2, 2, 0, 4, 2, 5, 2, 6, 5, 0, 3, 2, 2, 2,
              2, 0, 0, 3, 0, 0, 0, 0, 6, 5, 3, 4, 6, 0, 3, 5, 5, 6),
            nrow = 6, byrow = TRUE)
env <- cbind(A1 = c(2.8, 3.5, 4.3, 4.2, 6.3, 4.3), Moisture = c(1, 1, 2, 2, 1, 1))
perms <- function(v) {
  if (length(v) == 1) return(matrix(v, 1))
  do.call(rbind, lapply(seq_along(v), function(i) cbind(v[i], perms(v[-i]))))
}
P <- perms(1:6)
emit <- function(name, vars) {
  cat(sprintf("// %s: per order, eigenvalues 1-3 then correlations 1-3 (0 where not canonical)\n", name))
  cat(sprintf("constexpr double %s[720][6] = {\n", name))
  for (o in 1:nrow(P)) {
    m <- cca(x, env[P[o, ], vars, drop = FALSE])
    ev <- c(m$CCA$eig, m$CA$eig)[1:3]
    r <- spenvcor(m)
    r <- c(r, rep(0, 3))[1:3]
    cat("  {", paste(sprintf("%.17g", c(ev, r)), collapse = ", "), "},\n", sep = "")
  }
  cat("};\n")
}
emit("kOrdersTwoVariables", c("A1", "Moisture"))
emit("kOrdersOneVariable", "A1")
