# How the rescaling and detrending of DETREND were pinned down: R's vegan::decorana
# run as a black box on vegan's data sets, and each detail of the published method
# (Hill & Gauch 1980) checked against its output. Run once offline, in this folder:
#   Rscript dca_method.R > dca_method.out
# Nothing here is needed by the tests; the tests compare with dune_reference.inc.
suppressMessages(library(vegan))
data(dune); data(varespec); data(BCI); data(mite)

wa <- function(A, y) { A <- as.matrix(A); as.numeric((A / rowSums(A)) %*% y) }
# One smoothing pass of segment sums: (1/4, 1/2, 1/4), (3/4, 1/4) at the ends.
pass <- function(o) { n <- length(o); z <- o
  z[2:(n-1)] <- (o[1:(n-2)] + 2*o[2:(n-1)] + o[3:n])/4
  z[1] <- (3*o[1] + o[2])/4; z[n] <- (o[n-1] + 3*o[n])/4; z }
smooth <- function(z, extra = 3) { while (any(z == 0)) z <- pass(z); for (i in seq_len(extra)) z <- pass(z); z }
# Smoothed within-sample variance of the species scores y in `parts` equal segments
# of the range of the sample scores.
segvar <- function(A, y, parts, extra = 3) {
  A <- as.matrix(A); P <- A / rowSums(A); x <- wa(A, y)
  v <- rowSums(P * outer(x, y, "-")^2); w <- 1 - rowSums(P^2)
  k <- pmin(floor((x - min(x)) / diff(range(x)) * parts), parts - 1) + 1
  S <- sapply(1:parts, function(j) sum(v[k == j])); W <- sapply(1:parts, function(j) sum(w[k == j]))
  smooth(S, extra) / smooth(W, extra) }
normalise <- function(A, y, extra = 3) y / sqrt(mean(segvar(A, y, 20, extra)))
stretch <- function(A, y, extra = 3) {
  x <- wa(A, y); lo <- min(x); L <- diff(range(x)); N <- min(max(floor(5*L + 1), 10), 45)
  r <- 1 / sqrt(segvar(A, y, N, extra) + 0.2 / L); w <- L / N
  k <- pmax(pmin(floor((y - lo) / w), N - 1), 0); s <- c(0, cumsum(r * w))
  s[k + 1] + (y - lo - k * w) * r[k + 1] }
rescale <- function(A, y, cycles, extra = 3) {
  y <- normalise(A, y, extra)
  for (i in seq_len(cycles)) y <- normalise(A, stretch(A, y, extra), extra)
  x <- wa(A, y); x - min(x) }
upToSign <- function(a, b) min(max(abs(a - b)), max(abs(max(a) - a - b)))
# The smallest number of equal segments of the sample range [lo, hi] on which y1 is a
# piecewise linear function of y0 (to 1e-7).
grid <- function(y0, y1, lo, hi) {
  for (N in 2:60) { b <- lo + (1:(N - 1)) * (hi - lo) / N
    X <- cbind(1, y0, sapply(b, function(k) pmax(y0 - k, 0)))
    if (max(abs(lm.fit(X, y1)$residuals)) < 1e-7) return(N) }
  NA }

cat("# vegan", as.character(packageVersion("vegan")), "on", R.version.string, "\n")

cat("\n## 1. One rescaling cycle moves the species scores by a piecewise linear map whose\n")
cat("##    knots cut the range of the sample scores into N equal segments; from the second\n")
cat("##    cycle on (input = output of the cycle before) N = int(5 L + 1), L the range,\n")
cat("##    at least 10 and at most 45.\n")
for (nm in c("dune", "varespec", "mite")) { A <- get(nm)
  for (it in 2:4) { m0 <- decorana(A, iresc = it - 1); m1 <- decorana(A, iresc = it)
    y0 <- m0$cproj[, 1]; x0 <- m0$rproj[, 1]; L <- diff(range(x0))
    cat(sprintf("%-8s cycle %d: L %.4f  segments found %d  int(5L+1) %d\n", nm, it, L,
                grid(y0, m1$cproj[, 1], min(x0), max(x0)), min(max(floor(5*L + 1), 10), 45))) } }

cat("\n## 2. The stretch of segment k is 1/sqrt(v_k + 0.2/L), v_k the smoothed segment\n")
cat("##    variance: the fitted intercept of 1/rate^2 on v, over the slope, times L.\n")
for (nm in c("varespec", "mite")) { A <- as.matrix(get(nm))
  m0 <- decorana(A, iresc = 1); m1 <- decorana(A, iresc = 2)
  y0 <- m0$cproj[, 1]; y1 <- m1$cproj[, 1]; x0 <- m0$rproj[, 1]; lo <- min(x0); L <- diff(range(x0))
  N <- min(max(floor(5*L + 1), 10), 45); w <- L / N; v <- segvar(A, y0, N)
  seg <- pmax(pmin(floor((y0 - lo) / w), N - 1), 0); rate <- rep(NA, N)
  for (k in 0:(N - 1)) { s <- which(seg == k)
    if (length(s) >= 2 && diff(range(y0[s])) > 1e-6) { i <- s[which.min(y0[s])]; j <- s[which.max(y0[s])]
      rate[k + 1] <- (y1[j] - y1[i]) / (y0[j] - y0[i]) } }
  f <- lm(I(1/rate^2) ~ v)
  cat(sprintf("%-8s intercept/slope * L = %.6f  (largest residual %.1e)\n", nm,
              coef(f)[1] / coef(f)[2] * L, max(abs(resid(f))))) }

cat("\n## 3. After each cycle, and before the first, the mean of the 20 smoothed segment\n")
cat("##    variances is 1. Printed: that mean on decorana's output, cycles 1-4.\n")
for (nm in c("dune", "varespec", "BCI")) { A <- get(nm)
  cat(sprintf("%-8s %s\n", nm, paste(sprintf("%.8f", sapply(1:4, function(it)
    mean(segvar(A, decorana(A, iresc = it)$cproj[, 1], 20)))), collapse = " "))) }

cat("\n## 4. Smoothing: passes until no segment is empty, then three more. The first axis\n")
cat("##    rescaled from the unrescaled one, largest difference from decorana's sample\n")
cat("##    scores, with two, three and four passes after the gaps close.\n")
for (nm in c("dune", "varespec", "BCI", "mite")) { A <- get(nm); y <- decorana(A, iresc = 0)$cproj[, 1]
  d <- sapply(2:4, function(e) upToSign(rescale(A, y, 4, e), decorana(A)$rproj[, 1]))
  cat(sprintf("%-8s %s\n", nm, paste(sprintf("%.1e", d), collapse = " "))) }

cat("\n## 5. The threshold compares the length in those units: decorana(dune, short = s)\n")
cat("##    axis 1 length, and our normalised length before rescaling.\n")
cat(sprintf("normalised length %.6f\n", diff(range(wa(dune, normalise(dune, decorana(dune, iresc = 0)$cproj[, 1]))))))
for (s in c(3.1, 3.15)) cat(sprintf("short %.2f: axis 1 length %.6f\n", s, diff(range(decorana(dune, short = s)$rproj[, 1]))))

cat("\n## 6. Detrending: at convergence y ~ WA(detrend(WA(y))). Solving that for the\n")
cat("##    trend shows a step per segment of the earlier axis: the mean of the three\n")
cat("##    weighted block means around the segment (a block: three segments, two at the\n")
cat("##    ends), at an end segment its own mean and the two blocks. Largest residual of\n")
cat("##    the relation for decorana's axes (iresc = 0), by order of detrending passes.\n")
detrend <- function(A, x, xk, mk) { ai <- rowSums(A)
  seg <- pmin(floor((xk - min(xk)) / diff(range(xk)) * mk), mk - 1) + 1
  Z <- sapply(1:mk, function(j) sum(ai[seg == j] * x[seg == j])); W <- sapply(1:mk, function(j) sum(ai[seg == j]))
  b <- sapply(1:mk, function(k) { r <- max(1, k - 1):min(mk, k + 1); if (sum(W[r]) > 0) sum(Z[r]) / sum(W[r]) else 0 })
  m <- sapply(1:mk, function(k) mean(b[max(1, k - 1):min(mk, k + 1)]))
  m[1] <- (Z[1]/W[1] + b[1] + b[2]) / 3; m[mk] <- (Z[mk]/W[mk] + b[mk] + b[mk - 1]) / 3
  x - m[seg] }
for (nm in c("dune", "varespec")) for (mk in c(10, 26)) { A <- as.matrix(get(nm)); m <- decorana(A, iresc = 0, mk = mk)
  orders <- list(`2` = list(1), `3` = list(c(1, 2), c(1, 2, 1)), `4` = list(c(1, 2, 3), c(1, 2, 3, 2, 1)))
  for (ax in 2:4) for (o in orders[[as.character(ax)]]) { y <- m$cproj[, ax]; x <- wa(A, y)
    for (k in o) x <- detrend(A, x, m$rproj[, k], mk)
    f <- lm(I(colSums(A * x) / colSums(A)) ~ y)
    cat(sprintf("%-8s mk %2d axis %d passes %-6s residual %.1e  eigenvalue %.6f decorana %.6f\n", nm, mk, ax,
                paste(o, collapse = ""), max(abs(resid(f))), coef(f)[2], m$evals.decorana[ax])) } }

cat("\n## 7. decorana's own figures in the fifth decimal depend on the order of rows and\n")
cat("##    columns: lengths of the four axes of dune in eight orders, rescaled and not.\n")
for (ir in c(4, 0)) { set.seed(3); cat("iresc =", ir, "\n")
  for (i in 1:8) { o <- sample(nrow(dune)); p <- sample(ncol(dune)); m <- decorana(dune[o, p], iresc = ir)
    cat(paste(sprintf("%.5f", apply(m$rproj, 2, function(z) diff(range(z)))), collapse = " "), "\n") } }

cat("\n## 8. decorana stops short of the eigenvector: its first axis of dune, a plain\n")
cat("##    correspondence analysis axis, in terms of the exact axes of cca(dune)\n")
cat("##    (coefficients over the first one).\n")
ys <- as.matrix(scores(cca(dune), display = "species", choices = 1:6, scaling = 0))
W <- colSums(dune) / sum(dune); yd <- decorana(dune, iresc = 0)$cproj[, 1]; yd <- yd - sum(W * yd)
coef <- solve(t(ys) %*% (W * ys), t(ys) %*% (W * yd))
cat(paste(sprintf("%.2e", coef / coef[1]), collapse = " "), "\n")
