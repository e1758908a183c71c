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
# Passes while a segment from `from` on is empty, then `extra` more (see section 11
# for why the check starts at the third segment; `from = 1` checks all of them).
SMOOTH_FROM <- 3
smooth <- function(z, extra = 3, from = SMOOTH_FROM) { chk <- seq_along(z) >= from
  while (any(z[chk] == 0)) z <- pass(z); for (i in seq_len(extra)) z <- pass(z); z }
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

# ---------------------------------------------------------------------------------
# Sections 9-15: the rescaled length of short axes (dune's axis 3: 1.3078 against
# decorana's 1.3005), traced to two details of the rescaling and one of orientation.
wy <- function(A, x) { A <- as.matrix(A); as.numeric(colSums(A * x) / colSums(A)) }
# Axis `ax` without rescaling, species scores of unit weighted variance, by plain
# power iteration to 1e-13, detrended (1; 1 2 1; 1 2 3 2 1) by the sample scores E.
rawaxis <- function(A, E, ax, mk = 26) { A <- as.matrix(A); cw <- colSums(A); y <- seq_len(ncol(A)) + 0
  ord <- if (ax == 1) integer(0) else c(seq_len(ax - 1), rev(seq_len(ax - 2)))
  for (i in 1:50000) { y <- y - sum(cw * y) / sum(cw); y <- y / sqrt(sum(cw * y^2) / sum(cw))
    x <- wa(A, y); for (k in ord) x <- detrend(A, x, E[, k], mk); yn <- wy(A, x)
    yn <- yn - sum(cw * yn) / sum(cw); yn <- yn / sqrt(sum(cw * yn^2) / sum(cw))
    done <- max(abs(yn - y)) < 1e-13; y <- yn; if (done) break }
  y }
# The sign: centred species scores reaching further on the positive side.
orient <- function(A, y) { cw <- colSums(as.matrix(A)); c <- y - sum(cw * y) / sum(cw); if (max(c) + min(c) < 0) -y else y }
len <- function(x) diff(range(x))
with_rule <- function(from, expr) { old <- SMOOTH_FROM; SMOOTH_FROM <<- from; on.exit(SMOOTH_FROM <<- old); expr }

cat("\n## 9. decorana's own unrescaled axis 3 of dune: with short = 1.39 (above axis 3's\n")
cat("##    length 1.3835 in units of its mean segment variance, below axes 1-2) axes 1-2\n")
cat("##    are those of the default run and axis 3 is left unrescaled. It equals our exact\n")
cat("##    eigenvector to the relative figure below, yet rescaled with smoothing that checks\n")
cat("##    every segment for a gap it gives our old 1.3078: the difference is in the\n")
cat("##    rescaling, not in the axis.\n")
A <- as.matrix(dune); m <- decorana(A); yd <- decorana(A, short = 1.39)$cproj[, 3]
y3 <- rawaxis(A, m$rproj, 3)
cat(sprintf("raw axis 3 against the exact one: %.1e (relative)\n", max(abs(resid(lm(yd ~ y3)))) / sd(y3)))
cat(sprintf("rescaled, gap check on all segments: %.6f  from the third: %.6f  decorana: %.6f\n",
  len(with_rule(1, rescale(A, yd, 4))), len(rescale(A, yd, 4)), len(m$rproj[, 3])))

cat("\n## 10. The threshold is checked before each cycle, not once: lowering `short` past\n")
cat("##     the length after each cycle shows decorana's lengths cycle by cycle (a cycle\n")
cat("##     runs while the length is above `short`). Ours from decorana's raw axis, with\n")
cat("##     the gap check on all segments and from the third.\n")
traj <- function(A, y) { y <- normalise(A, y); out <- len(wa(A, y))
  for (i in 1:4) { y <- normalise(A, stretch(A, y)); out <- c(out, len(wa(A, y))) }; out }
prev <- NA; seen <- c()
for (s in seq(1.40, 1.25, by = -0.0005)) { L <- len(decorana(dune, short = s)$rproj[, 3])
  if (is.na(prev) || abs(L - prev) > 1e-9) seen <- c(seen, L); prev <- L }
cat("decorana      ", sprintf("%.6f", seen), "\n")
cat("ours, all     ", sprintf("%.6f", with_rule(1, traj(A, yd))), "\n")
cat("ours, from 3rd", sprintf("%.6f", traj(A, yd)), "\n")
rescaleS <- function(A, y, short) { y <- normalise(A, y)
  for (i in 1:4) { if (len(wa(A, y)) <= short) break; y <- normalise(A, stretch(A, y)) }
  x <- wa(A, y); x - min(x) }
dcaR <- function(A, short = 0) { A <- as.matrix(A); E <- matrix(0, nrow(A), 4)
  for (ax in 1:4) E[, ax] <- rescaleS(A, orient(A, rawaxis(A, E, ax)), short); E }
for (s in c(1.33, 1.36, 2.0, 3.15)) { E <- dcaR(dune, s); md <- decorana(dune, short = s)
  cat(sprintf("short %.2f  ours %s  decorana %s  largest score difference %.1e\n", s, paste(sprintf("%.5f", apply(E, 2, len)), collapse = " "),
              paste(sprintf("%.5f", apply(md$rproj, 2, len)), collapse = " "), max(abs(E - md$rproj)))) }

cat("\n## 11. Cycle by cycle (decorana's output after cycle c from section 10's `short`):\n")
cat("##     it is exactly piecewise linear, on the N equal segments of the sample range,\n")
cat("##     in the output after cycle c-1 (for c = 2: our cycle 1 from decorana's raw\n")
cat("##     axis, so that cycle 1 agrees too); the number of smoothing passes that gives\n")
cat("##     its stretch rates, against the empty segments (0) counted from the low end of\n")
cat("##     the axis as decorana turns it.\n")
cat("##     A lone empty second segment does not count as a gap (cycle 2: three passes).\n")
P <- A / rowSums(A)
passfit <- function(y, target) { x <- wa(A, y); L <- len(x); N <- min(max(floor(5*L + 1), 10), 45); lo <- min(x)
  b <- lo + (1:(N - 1)) * L / N; X <- cbind(1, y, sapply(b, function(k) pmax(y - k, 0))); f <- lm.fit(X, target)
  s <- cumsum(f$coefficients[-1]); v <- rowSums(P * outer(x, y, "-")^2); w <- 1 - rowSums(P^2)
  k <- pmin(floor((x - lo) / L * N), N - 1) + 1; S <- sapply(1:N, function(j) sum(v[k == j])); W <- sapply(1:N, function(j) sum(w[k == j]))
  ok <- c(); for (n in 1:8) { Sn <- S; Wn <- W; for (i in 1:n) { Sn <- pass(Sn); Wn <- pass(Wn) }
    r <- 1 / sqrt(Sn / Wn + 0.2 / L); if (isTRUE(max(abs(s / s[1] - r / r[1]), na.rm = TRUE) < 1e-6)) ok <- c(ok, n) }
  cat(sprintf("N %d  fit residual %.0e  segments %s  passes %s\n", N, max(abs(f$residuals)),
              paste(ifelse(tabulate(k, N) == 0, "0", "x"), collapse = ""), paste(ok, collapse = ","))) }
T <- lapply(c(1.37, 1.34, 1.0), function(s) decorana(A, short = s)$cproj[, 3])
y1 <- normalise(A, stretch(A, normalise(A, yd)))
cat("cycle 2: "); passfit(y1, T[[1]]); cat("cycle 3: "); passfit(T[[1]], T[[2]]); cat("cycle 4: "); passfit(T[[2]], T[[3]])

cat("\n## 12. The sign of each axis as decorana returns it: the centred species scores reach\n")
cat("##     further on the positive side (+) in every axis of these tables, detrended and\n")
cat("##     not, whatever the order of rows and columns (unrescaled: rescaling bends the\n")
cat("##     axis; sections 13 and 15 compare rescaled scores without any change of sign).\n")
data(pyrifos); data(sipoo)
sets <- list(dune = dune, varespec = varespec, mite = mite, BCI = BCI, pyrifos = exp(pyrifos) - 1, sipoo = sipoo)
set.seed(11); for (i in 1:4) { M <- matrix(rpois(25*40, 2) * rbinom(25*40, 1, 0.4), 25, 40); sets[[paste0("random", i)]] <- M[rowSums(M) > 0, colSums(M) > 0] }
for (nm in names(sets)) { B <- as.matrix(sets[[nm]]); cw <- colSums(B); o <- sample(nrow(B)); p <- sample(ncol(B))
  sg <- function(m) paste(ifelse(apply(m$cproj, 2, function(y) { c <- y - sum(cw[p] * y) / sum(cw[p]); max(c) + min(c) }) > 0, "+", "-"), collapse = "")
  cat(sprintf("%-9s DCA %s  DCA shuffled %s  RA %s\n", nm, sg(decorana(B[, p], iresc = 0)), sg(decorana(B[o, p], iresc = 0)),
              sg(decorana(B[, p], ira = 1)))) }

cat("\n## 13. Variants tried: largest difference from decorana's sample scores of axes 2-4,\n")
cat("##     rescaling our exact axis computed on decorana's own earlier axes, turned as in\n")
cat("##     section 12. all: gap check on every segment; from3: from the third segment\n")
cat("##     (found); top3: from the third counted from the high end; det: the first cycle\n")
cat("##     on the detrended sample scores; ex2, ex4: two or four passes after the gaps\n")
cat("##     close. The remaining differences of 1e-4 to 1e-3 (BCI and mite axis 4, mite\n")
cat("##     axis 2 with one cycle) come from decorana's iteration (section 14).\n")
rescaleV <- function(A, y, cycles, v, ord, E) {
  if (v == "det") { x0 <- wa(A, y); for (k in ord) x0 <- detrend(A, x0, E[, k], 26)
    P <- A / rowSums(A); sv <- function(x, y, parts) { vv <- rowSums(P * outer(x, y, "-")^2); w <- 1 - rowSums(P^2)
      k <- pmin(floor((x - min(x)) / len(x) * parts), parts - 1) + 1
      smooth(sapply(1:parts, function(j) sum(vv[k == j]))) / smooth(sapply(1:parts, function(j) sum(w[k == j]))) }
    c <- 1 / sqrt(mean(sv(x0, y, 20))); y <- y * c; x0 <- x0 * c; L <- len(x0); N <- min(max(floor(5*L + 1), 10), 45)
    r <- 1 / sqrt(sv(x0, y, N) + 0.2 / L); w <- L / N; k <- pmax(pmin(floor((y - min(x0)) / w), N - 1), 0)
    s <- c(0, cumsum(r * w)); y <- normalise(A, s[k + 1] + (y - min(x0) - k * w) * r[k + 1])
    if (cycles > 1) for (i in 2:cycles) y <- normalise(A, stretch(A, y)); x <- wa(A, y); return(x - min(x)) }
  if (v == "top3") { x <- rescale(A, -y, cycles); return(max(x) - x) }
  extra <- switch(v, ex2 = 2, ex4 = 4, 3); from <- if (v == "all") 1 else 3
  with_rule(from, rescale(A, y, cycles, extra)) }
variants <- c("all", "from3", "top3", "det", "ex2", "ex4")
cat(sprintf("%-22s %s\n", "", paste(sprintf("%7s", variants), collapse = " ")))
for (nm in c("dune", "varespec", "mite", "BCI")) { B <- as.matrix(get(nm))
  for (ir in c(1, 4)) { md <- decorana(B, iresc = ir)
    for (ax in 2:4) { y <- orient(B, rawaxis(B, md$rproj, ax)); ord <- c(seq_len(ax - 1), rev(seq_len(ax - 2)))
      d <- sapply(variants, function(v) max(abs(rescaleV(B, y, ir, v, ord, md$rproj) - md$rproj[, ax])))
      cat(sprintf("%-8s iresc %d axis %d   %s\n", nm, ir, ax, paste(sprintf("%7.1e", d), collapse = " "))) } } }

cat("\n## 14. decorana's iteration stops short of the eigenvector (section 8), which matters\n")
cat("##     where two eigenvalues lie close: dune downweighted, axis 3 (0.0498 and 0.0463).\n")
cat("##     Its raw axis 3 (short = 1.5) rescaled by our rule gives its output exactly; that\n")
cat("##     raw axis differs from the exact one, and its length moves with the order of\n")
cat("##     rows and columns; our exact axis lies inside that spread.\n")
B <- as.matrix(downweight(dune)); md <- decorana(dune, iweigh = 1); ydw <- decorana(dune, iweigh = 1, short = 1.5)$cproj[, 3]
ye <- orient(B, rawaxis(B, md$rproj, 3))
cat(sprintf("decorana's raw axis rescaled: largest difference %.1e; raw against exact %.1e (relative)\n",
  max(abs(rescale(B, ydw, 4) - md$rproj[, 3])), max(abs(resid(lm(ydw ~ ye)))) / sd(ye)))
cat(sprintf("exact axis rescaled: length %.5f; decorana %.5f; in eight orders:", len(rescale(B, ye, 4)), len(md$rproj[, 3])))
set.seed(3); for (i in 1:8) { o <- sample(nrow(dune)); p <- sample(ncol(dune)); cat(sprintf(" %.5f", len(decorana(dune[o, p], iweigh = 1)$rproj[, 3]))) }; cat("\n")
cat("mite downweighted: one sample sits on a detrending boundary of axis 2, so axis 3\n")
cat("follows decorana only from its own axes 1-2. Position in the 26 segments:\n")
Bm <- as.matrix(downweight(mite)); mm <- decorana(mite, iweigh = 1); Em <- matrix(0, nrow(Bm), 4)
for (ax in 1:2) Em[, ax] <- rescale(Bm, orient(Bm, rawaxis(Bm, Em, ax)), 4)
pos <- function(x) (x - min(x)) / len(x) * 26
i <- which(floor(pos(Em[, 2])) != floor(pos(mm$rproj[, 2])))
cat(sprintf("sample %d: ours %.5f  decorana %.5f\n", i, pos(Em[, 2])[i], pos(mm$rproj[, 2])[i]))

cat("\n## 15. The whole analysis in R with these rules, against decorana: axis lengths and\n")
cat("##     the largest difference of sample scores (same sign, no reflection).\n")
for (nm in c("dune", "varespec", "mite", "BCI")) for (iw in 0:1) { B <- as.matrix(get(nm)); if (iw) B <- as.matrix(downweight(B))
  E <- dcaR(B); md <- decorana(get(nm), iweigh = iw)
  cat(sprintf("%-8s iweigh %d  ours %s\n                  decorana %s\n                  difference %s\n", nm, iw,
    paste(sprintf("%.5f", apply(E, 2, len)), collapse = " "), paste(sprintf("%.5f", apply(md$rproj, 2, len)), collapse = " "),
    paste(sprintf("%.1e", sapply(1:4, function(k) max(abs(E[, k] - md$rproj[, k])))), collapse = " "))) }

cat("\n## 16. The other differences left in section 15 are of the same kind as section 14:\n")
cat("##     axes whose eigenvalue has a close neighbour. Adding to our exact axis small\n")
cat("##     multiples of the next three eigenvectors of its detrended cycle (the error a\n")
cat("##     stopped iteration leaves), fitted, brings its rescaled scores to decorana's.\n")
cycleMatrix <- function(A, E, ax) { p <- ncol(A); cw <- colSums(A); ord <- c(seq_len(ax - 1), rev(seq_len(ax - 2)))
  M <- sapply(1:p, function(j) { y <- numeric(p); y[j] <- 1; x <- wa(A, y); for (k in ord) x <- detrend(A, x, E[, k], 26); wy(A, x) })
  C <- diag(p) - matrix(cw / sum(cw), p, p, byrow = TRUE); C %*% M %*% C }
for (cs in list(list("dune", 3, 1), list("varespec", 3, 1), list("BCI", 4, 0), list("BCI", 4, 1))) {
  nm <- cs[[1]]; ax <- cs[[2]]; iw <- cs[[3]]; B <- as.matrix(get(nm)); if (iw) B <- as.matrix(downweight(B))
  md <- decorana(get(nm), iweigh = iw); e <- eigen(cycleMatrix(B, md$rproj, ax)); o <- order(-Mod(e$values))[1:4]
  cw <- colSums(B); unit <- function(v) { v <- v - sum(cw * v) / sum(cw); v / sqrt(sum(cw * v^2) / sum(cw)) }
  V <- apply(Re(e$vectors[, o]), 2, unit); y <- orient(B, rawaxis(B, md$rproj, ax))
  f <- function(c) max(abs(rescale(B, as.numeric(y + V[, 2:4] %*% c), 4) - md$rproj[, ax]))
  best <- optim(c(0, 0, 0), f, control = list(reltol = 1e-12, maxit = 2000))
  cat(sprintf("%-8s iweigh %d axis %d  eigenvalues %s  exact %.1e  with %s: %.1e\n", nm, iw, ax,
              paste(sprintf("%.4f", Re(e$values[o])), collapse = " "), f(c(0, 0, 0)),
              paste(sprintf("%.0e", best$par), collapse = " "), best$value)) }
