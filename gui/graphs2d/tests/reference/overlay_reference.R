# Reference values for the overlay test of graph_main_form_test.cpp, computed once
# offline with R: Pearson r, the least-squares line of the variable on each axis, and
# Kendall's tau-b (cor(method = "kendall") corrects for ties in either variable).
# Run: Rscript overlay_reference.R > overlay_reference.out
axis1 <- c(1.5, -0.75, 0.25, 2.25, -1.5, 0.5, -0.25, 1.0)
axis2 <- c(-0.5, 1.25, 0.75, -1.0, 2.0, 0.0, -1.75, 0.5)
moist <- c(3, 7, 5, 2, 8, 5, 6, 4)  # tied values at 5
out <- function(label, v) cat(sprintf("%-16s = %.9f\n", label, v))
out("r axis 1", cor(axis1, moist))
out("tau axis 1", cor(axis1, moist, method = "kendall"))
out("slope axis 1", coef(lm(moist ~ axis1))[[2]])
out("intercept axis 1", coef(lm(moist ~ axis1))[[1]])
out("r axis 2", cor(axis2, moist))
out("tau axis 2", cor(axis2, moist, method = "kendall"))
out("slope axis 2", coef(lm(moist ~ axis2))[[2]])
out("intercept axis 2", coef(lm(moist ~ axis2))[[1]])
