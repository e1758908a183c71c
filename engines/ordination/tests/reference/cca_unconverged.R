# Two 8 x 10 matrices of random integers (each with its environmental variables of
# one decimal) on which the reciprocal averaging of one axis does not reach its
# tolerance within the iteration limit: in the first the first two canonical
# eigenvalues lie within 1% of each other, in the second the unconstrained third axis
# converges slowly. vegan's eigenvalues (canonical, then unconstrained) and
# species-environment correlations. Run once offline:
#   Rscript cca_unconverged.R > cca_unconverged.inc
suppressMessages(library(vegan))
a <- c(7,2,4,9,0,8,0,5,0,4,3,0,0,9,9,3,2,3,3,1,9,8,0,7,0,2,9,5,9,0,0,1,0,7,5,8,1,5,2,6,
       0,7,0,0,4,4,0,3,0,1,0,0,3,0,0,6,6,6,5,6,0,6,7,8,0,4,0,0,9,4,4,0,0,8,5,2,2,0,0,9)
za <- c(4.3,1,5.8,7.6,5.3,0,5,1.3,8.9,3.4,7,2,3,0.3,8.7,7.8,7.1,9.8,5.2,8,2.2,1.8,8.5,5.3)
b <- c(5,6,9,7,9,0,0,3,0,4,8,0,0,3,6,0,9,0,0,0,1,8,8,3,0,4,8,1,1,0,0,0,0,3,6,4,7,1,4,9,
       6,0,4,9,0,1,5,0,0,0,0,7,3,7,3,6,0,0,1,0,0,0,3,3,2,3,3,8,0,4,0,5,0,3,3,0,2,0,8,4)
zb <- c(9.8,8.9,8.4,6.7,5,5.2,8.5,0.3,6.7,6.8,8,2.6,5.5,0.1,3.3,4.2)
emit <- function(name, x, z) {
  m <- cca(matrix(x, 8, byrow = TRUE), matrix(z, 8))
  q <- length(z) / 8
  f <- function(v) paste(sprintf("%.17g", v), collapse = ", ")
  cat(sprintf("constexpr double %sX[80] = {%s};\n", name, f(x)))
  cat(sprintf("constexpr double %sZ[%d] = {%s};  // by rows\n", name, 8 * q, f(t(matrix(z, 8)))))
  cat(sprintf("constexpr int %sEnv = %d;\n", name, q))
  cat(sprintf("constexpr double %sEig[3] = {%s};\n", name, f(c(m$CCA$eig, m$CA$eig)[1:3])))
  cat(sprintf("constexpr double %sCor[3] = {%s};\n", name, f(c(spenvcor(m), 0, 0, 0)[1:3])))
}
emit("kCloseAxes", a, za)
emit("kSlowThirdAxis", b, zb)
