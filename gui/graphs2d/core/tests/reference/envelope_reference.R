# Reference envelope curve: Gaussian-weighted mean + M weighted standard deviations of
# v along z at 100 positions across the range, window = range / F, sigma = window / 2;
# positions whose total weight is not above 3 are missing (NA). Run once with Rscript.
z <- c(0.1, 0.4, 0.45, 0.9, 1.3, 1.35, 1.8, 2.2, 2.25, 2.6, 3.1, 3.3, 3.7, 4.0, 4.4, 4.9)
v <- c(2, 0, 3, 5, 1, 4, 6, 2, 7, 3, 0, 1, 5, 2, 0, 1)
F <- 3; M <- 1.5
lo <- min(z); L <- max(z) - lo; sigma <- L / F / 2
for (i in c(0, 1, 10, 49, 50, 98, 99)) {
  x <- lo + i * L / 99
  w <- exp(-((z - x) / sigma)^2 / 2)
  W <- sum(w)
  y <- if (W > 3) { m <- sum(w * v) / W; m + M * sqrt(sum(w * (v - m)^2) / W) } else NA
  cat(i, sprintf("%.8f", x), sprintf("%.8f", W), if (is.na(y)) "NA" else sprintf("%.8f", y), "\n")
}
