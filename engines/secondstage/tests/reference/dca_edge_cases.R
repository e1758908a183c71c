# decorana (R's vegan) on the tables where DETREND's edge cases are pinned down.
# Run once offline, in this folder:
#   Rscript dca_edge_cases.R > dca_edge_cases.out
# 1. A 3 x 3 table whose second DCA axis has nothing left after detrending:
#    decorana prints it empty (eigenvalue 0, axis length 0, every score 0).
# 2. Samples in two groups that share no species: the first eigenvalue is 1 (RA and
#    DCA alike) and there is no within-sample variance to scale that axis by.
suppressMessages(library(vegan))
cat("R", R.version$major, ".", R.version$minor, " vegan ", format(packageVersion("vegan")), "\n", sep = "")
small <- matrix(c(1, 2, 0, 0, 1, 3, 2, 0, 1), 3, byrow = TRUE)
d <- decorana(small)
cat("\n## 1. decorana(matrix(c(1,2,0, 0,1,3, 2,0,1), 3, byrow = TRUE))\n")
print(d, digits = 6)
cat("sample scores:\n"); print(scores(d, display = "sites", choices = 1:2))
blocks <- matrix(c(5, 3, 1, 0, 0, 0,
                   2, 4, 3, 0, 0, 0,
                   1, 2, 6, 0, 0, 0,
                   0, 0, 0, 4, 2, 1,
                   0, 0, 0, 1, 5, 2,
                   0, 0, 0, 2, 1, 6), 6, byrow = TRUE)
cat("\n## 2. Two groups of samples sharing no species: eigenvalues of RA and DCA\n")
cat("ca  ", format(eigenvals(cca(blocks)), digits = 8), "\n")
cat("RA  ", format(decorana(blocks, ira = 1)$evals, digits = 8), "\n")
cat("DCA ", format(decorana(blocks)$evals.decorana, digits = 8), "\n")
cat("decorana's DCA axis 1 of these data: each group at one point\n")
print(scores(decorana(blocks), display = "sites", choices = 1))
