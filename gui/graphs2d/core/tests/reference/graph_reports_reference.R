# Reference values for the graph's statistics reports: the percent of variance
# (R squared between ordination and original distances, cumulative over axes) for
# each distance measure, and the axis-pair correlations. Run once with Rscript; the
# output is committed beside this script as graph_reports_reference.out.
suppressMessages(library(vegan))
x <- matrix(c(3, 0, 1, 5,
              1, 2, 0, 4,
              0, 4, 2, 1,
              2, 1, 3, 0,
              5, 0, 0, 2,
              1, 3, 4, 2), nrow = 6, byrow = TRUE)
ord <- matrix(c( 0.50,  1.25, -0.30,
                -1.00,  0.75,  0.20,
                 0.25, -0.50,  0.90,
                 1.50, -1.00, -0.60,
                -0.75,  0.00,  0.40,
                 2.00,  0.50, -1.10), nrow = 6, byrow = TRUE)
# Coordinates as single precision numbers hold them (all exact in binary here).
rows <- x
tot <- rowSums(rows)
ss <- rowSums(rows^2)
cs <- colSums(rows)
p <- ncol(rows)
orig <- list(
  sorensen = as.vector(vegdist(rows, "bray")),
  relsorensen = as.vector(vegdist(rows / tot, "manhattan")) / 2,
  jaccard = { d <- c(); for (i in 1:5) for (j in (i+1):6) { w <- sum(pmin(rows[i,], rows[j,])); d <- c(d, 1 - w / (tot[i] + tot[j] - w)) }; d },
  euclidean = as.vector(dist(rows)),
  releuclidean = as.vector(dist(rows / sqrt(ss))),
  correlation = { d <- c(); for (i in 1:5) for (j in (i+1):6) d <- c(d, sqrt((1 - cor(rows[i,], rows[j,])) / 2)); d },
  chisq = { d <- c(); for (i in 1:5) for (j in (i+1):6) d <- c(d, sqrt(sum((rows[i,]/tot[i] - rows[j,]/tot[j])^2 / cs))); d },
  sqeuclidean = as.vector(dist(rows))^2)
# Pairs in the order i < j, row by row: the order dist() uses is column-major over the
# lower triangle, which lists pairs (1,2),(1,3),...,(1,6),(2,3),... the same way.
od <- lapply(1:3, function(k) as.vector(dist(ord[, 1:k, drop = FALSE])))
for (m in names(orig)) {
  r2 <- sapply(od, function(o) cor(o, orig[[m]])^2)
  cat(m, sprintf("%.10f", r2), "\n")
}
cat("pairs", sprintf("%.10f", c(cor(ord[,1], ord[,2]), cor(ord[,1], ord[,3]), cor(ord[,2], ord[,3]))), "\n")
# Correlations of the matrix's columns with each axis: Pearson r and Kendall tau-b.
for (k in 1:4) {
  cat("col", k, sprintf("%.10f", c(sapply(1:3, function(a) c(cor(rows[,k], ord[,a]), cor(rows[,k], ord[,a], method = "kendall"))))), "\n")
}
