#!/usr/bin/Rscript
# Reference values for the transformation, relativization and Beals smoothing tests,
# computed with base R and vegan from the fixture below (run once offline:
#   /usr/bin/Rscript modify_vegan.R > modify_vegan.txt).
# Each line: a label and the values of the result, row by row, in the fixture's
# orientation (5 rows, 4 columns).
suppressPackageStartupMessages(library(vegan))

x <- matrix(c(1, 0, 3, 5,
              2, 2, 0, 3,
              0, 4, 1, 5,
              5, 1, 0, 1,
              3, 0, 2, 0.5), nrow = 5, byrow = TRUE)

out <- function(label, m) {
  cat(label, formatC(as.vector(t(m)), digits = 17, format = "g"), "\n")
}

cat(sprintf("# R %s, vegan %s\n", paste(R.version$major, R.version$minor, sep = "."),
            as.character(packageVersion("vegan"))))

# Monotonic transformations (values in 0..1 for the arcsines: x / 6).
out("power0", (x > 0) * 1)
out("power0.5", x^0.5)
out("power3", x^3)
out("log10plus1", log10(x + 1))
out("arcsine", (2 / pi) * asin(x / 6))
out("arcsinesqrt", (2 / pi) * asin(sqrt(x / 6)))

# Relativizations of rows (MARGIN = 1) and of columns (MARGIN = 2).
pw <- function(v, p) { s <- sum(v[v != 0]^p); v / s^(1 / p) }
for (margin in 1:2) {
  tag <- if (margin == 1) "rows" else "cols"
  app <- function(f) { r <- apply(x, margin, f); if (margin == 1) t(r) else r }
  out(paste0("total_", tag), decostand(x, "total", MARGIN = margin))
  out(paste0("normalize_", tag), decostand(x, "normalize", MARGIN = margin))
  out(paste0("power0.5_", tag), app(function(v) pw(v, 0.5)))
  out(paste0("max_", tag), decostand(x, "max", MARGIN = margin))
  out(paste0("center_", tag), app(function(v) v - mean(v)))
  out(paste0("standardize_", tag), decostand(x, "standardize", MARGIN = margin))
  out(paste0("binarymean_", tag), app(function(v) as.numeric(v - mean(v) > 0)))
  out(paste0("rank_", tag), app(function(v) rank(v, ties.method = "average")))
  out(paste0("binarymedian_", tag),
      app(function(v) as.numeric(rank(v, ties.method = "average") > length(v) / 2)))
  total <- sum(x > 0)
  out(paste0("ubiquity_", tag), app(function(v) v * sum(v > 0) / total))
  info <- function(u) if (u <= 0 || u >= 1) 0 else -u * log(u) - (1 - u) * log(1 - u)
  out(paste0("information_", tag), app(function(v) v * info(sum(v > 0) / total)))
}

# Beals smoothing: sample units as rows, and species as rows (the transpose).
out("beals_units_rows", beals(x, reference = x, type = 0, include = TRUE))
out("beals_species_rows", t(beals(t(x), reference = t(x), type = 0, include = TRUE)))
