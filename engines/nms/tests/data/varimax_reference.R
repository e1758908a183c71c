# Reference rotations for the varimax test: R's stats::varimax with
# normalize = FALSE (no Kaiser normalization, as the scaling engine rotates) and a
# small eps so that R's iteration runs to convergence. Three configurations:
# points along two oblique lines in 2-D, a 3-D cloud with three oblique groups,
# and a 2-D cloud without simple structure. Run once offline with Debian's
# r-base-core (R 4.2.2):
#   Rscript varimax_reference.R > varimax_reference.txt
set.seed(20261212)
configs <- list()
t <- seq(-1, 1, length.out = 12)
base <- rbind(cbind(t, 0.05 * sin(5 * t)), cbind(0.03 * cos(4 * t), t))
ang <- 0.6
rot <- matrix(c(cos(ang), sin(ang), -sin(ang), cos(ang)), 2)
configs$lines2 <- base %*% rot
g <- rbind(cbind(rnorm(8, 1.5, 0.2), rnorm(8, 0, 0.2), rnorm(8, 0, 0.2)),
           cbind(rnorm(8, 0, 0.2), rnorm(8, 1.2, 0.2), rnorm(8, 0, 0.2)),
           cbind(rnorm(8, 0, 0.2), rnorm(8, 0, 0.2), rnorm(8, -1.0, 0.2)))
q <- qr.Q(qr(matrix(rnorm(9), 3)))
configs$groups3 <- g %*% q
configs$cloud2 <- cbind(rnorm(15), 0.5 * rnorm(15))
for (name in names(configs)) {
  x <- configs[[name]]
  r <- varimax(x, normalize = FALSE, eps = 1e-12)
  y <- x %*% r$rotmat
  cat("config", name, nrow(x), ncol(x), "\n")
  write.table(formatC(x, digits = 9, format = "e"), quote = FALSE, row.names = FALSE, col.names = FALSE)
  cat("rotated\n")
  write.table(formatC(y, digits = 9, format = "e"), quote = FALSE, row.names = FALSE, col.names = FALSE)
}
