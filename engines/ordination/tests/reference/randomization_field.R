# Reference permutation p-values of PCA's and CCA's randomization tests on the field's
# data sets, for the tests that hold the engines' p to R's within four standard errors.
# The tables are the species tables of engines/secondstage/tests/reference (varespec.csv,
# dune_values.csv, mite.csv) and the environmental tables of tests/data/field
# (varechem.csv, dune_env.csv, mite_env.csv, written by field_data.R there), read as the
# engines receive them.
#
# PCA: every column of the data shuffled on its own (each run a uniform random order of
# each column's values), the eigenvalues of the correlation matrix or of the centred
# cross products (the variance-covariance matrix times n - 1: the same orders) by
# eigen(); for axes 1 to 10, p of the eigenvalue counts the runs whose eigenvalue is at
# least the observed one, p of the pseudo-F ratio (the eigenvalue over the sum of all
# later eigenvalues) the runs whose ratio is at least the observed one, each
# (1 + count) / (1 + runs).
#
# CCA: the first eigenvalue, cca(Y ~ ., E)$CCA$eig[1], and the species-environment
# correlation spenvcor(...)[1], over runs that shuffle the rows of E (hypothesis 1, no
# relationship) or every column of Y on its own (hypothesis 2, no structure in Y; a run
# that leaves a row of Y empty, which cca refuses, is drawn again: at most 7e-6 of the
# runs of dune, fewer elsewhere). Each run is computed as vegan computes it: the
# chi-square contributions F, the variables centred with the row weights and
# multiplied by their roots, qr.fitted of F on them, and the singular values of the
# fit: lambda_1 = d_1^2, and the correlation of the LC and WA scores d_1 / |F v_1|. The
# first 20 runs of every configuration are checked against cca() and spenvcor()
# themselves (stopifnot). varespec with varechem's first 1, 2, ..., 14 variables,
# dune with A1, Moisture and Manure (the numbers of their levels, as field_data.R writes
# them), mite with SubsDens and WatrCont, both hypotheses.
#
# Run once offline, in this folder (some minutes):
#   Rscript randomization_field.R > randomization_field.inc
suppressMessages(library(vegan))
species <- "../../../secondstage/tests/reference"
environment <- "../../../../tests/data/field"
table <- function(folder, name, columns = NULL) {
  if (is.null(columns)) return(as.matrix(read.csv(file.path(folder, name), header = FALSE)))
  as.matrix(read.csv(file.path(folder, name))[, columns, drop = FALSE])
}
runs <- 9999

pcaTest <- function(name, X, correlation) {
  ev <- function(X) {
    C <- if (correlation) cor(X) else crossprod(scale(X, scale = FALSE))
    eigen(C, symmetric = TRUE, only.values = TRUE)$values
  }
  ratios <- function(l) sapply(1:10, function(k) l[k] / sum(l[-(1:k)]))
  l0 <- ev(X); f0 <- ratios(l0)
  ge <- numeric(10); fge <- numeric(10)
  for (r in 1:runs) {
    l <- ev(apply(X, 2, sample))
    ge <- ge + (l[1:10] >= l0[1:10])
    fge <- fge + (ratios(l) >= f0)
  }
  list(name = name, correlation = correlation, p = (1 + ge) / (1 + runs), pf = (1 + fge) / (1 + runs),
       observed = l0[1:10])
}

# lambda_1 and the species-environment correlation of axis 1, as vegan computes them.
ccaFirst <- function(Y, E) {
  P <- Y / sum(Y); r <- rowSums(P); c <- colSums(P)
  F <- (P - outer(r, c)) / sqrt(outer(r, c))
  Z <- scale(E, center = colSums(E * r), scale = FALSE) * sqrt(r)
  s <- svd(qr.fitted(qr(Z), F), nu = 0, nv = 1)
  c(s$d[1]^2, s$d[1] / sqrt(sum((F %*% s$v[, 1])^2)))
}
ccaVegan <- function(Y, E) {
  m <- cca(Y ~ ., data = as.data.frame(E))
  c(m$CCA$eig[[1]], spenvcor(m)[[1]])
}

ccaTest <- function(name, Y, E, hypothesis) {
  o <- ccaFirst(Y, E)
  stopifnot(isTRUE(all.equal(o, ccaVegan(Y, E), tolerance = 1e-10)))
  ge <- c(0, 0)
  for (r in 1:runs) {
    if (hypothesis == 1) {
      Yr <- Y; Er <- E[sample(nrow(E)), , drop = FALSE]
    } else {
      repeat {
        Yr <- apply(Y, 2, sample)
        if (all(rowSums(Yr) > 0)) break
      }
      Er <- E
    }
    v <- ccaFirst(Yr, Er)
    if (r <= 20) stopifnot(isTRUE(all.equal(v, ccaVegan(Yr, Er), tolerance = 1e-10)))
    ge <- ge + (v >= o)
  }
  list(name = name, hypothesis = hypothesis, q = ncol(E), p = (1 + ge) / (1 + runs), observed = o)
}

set.seed(20261217)
varespec <- table(species, "varespec.csv")
varechem <- table(environment, "varechem.csv", c("N", "P", "K", "Ca", "Mg", "S", "Al", "Fe",
                                                 "Mn", "Zn", "Mo", "Baresoil", "Humdepth", "pH"))
dune <- table(species, "dune_values.csv")
duneEnv <- table(environment, "dune_env.csv", c("A1", "Moisture", "Manure"))
mite <- table(species, "mite.csv")
miteEnv <- table(environment, "mite_env.csv", c("SubsDens", "WatrCont"))

pcas <- list(pcaTest("dune", dune, TRUE), pcaTest("dune", dune, FALSE),
             pcaTest("varespec", varespec, TRUE), pcaTest("varespec", varespec, FALSE))
ccas <- list()
for (h in 1:2) {
  for (q in 1:14) ccas[[length(ccas) + 1]] <- ccaTest("varespec", varespec, varechem[, 1:q, drop = FALSE], h)
  ccas[[length(ccas) + 1]] <- ccaTest("dune", dune, duneEnv, h)
  ccas[[length(ccas) + 1]] <- ccaTest("mite", mite, miteEnv, h)
}

num <- function(v) paste(sprintf("%.10g", v), collapse = ", ")
cat("// Generated by randomization_field.R with vegan", as.character(packageVersion("vegan")), "on",
    R.version.string, "\n")
cat(sprintf("constexpr int kFieldReferenceRuns = %d;\n", runs))
cat("// data set, correlation (else covariance), axes 1-10: p of the eigenvalue, p of the\n")
cat("// pseudo-F ratio, the observed eigenvalue (of the centred cross products for covariance)\n")
cat("constexpr FieldPca kFieldPca[] = {\n")
for (x in pcas)
  cat(sprintf("    {\"%s\", %s, {%s},\n     {%s},\n     {%s}},\n", x$name,
              if (x$correlation) "true" else "false",
              num(x$p), num(x$pf), num(x$observed)))
cat("};\n")
cat("// data set, hypothesis, environmental variables, p of lambda_1 and of the correlation,\n")
cat("// the observed lambda_1 and correlation\n")
cat("constexpr FieldCca kFieldCca[] = {\n")
for (x in ccas)
  cat(sprintf("    {\"%s\", %d, %d, {%s}, {%s}},\n", x$name, x$hypothesis, x$q, num(x$p), num(x$observed)))
cat("};\n")
