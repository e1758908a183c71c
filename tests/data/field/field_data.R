# The field's environmental tables beside the species tables of
# engines/secondstage/tests/reference/ (dune.csv, varespec.csv, mite.csv, BCI.csv), as
# vegan ships them: one header line of names, then one line per sample unit in vegan's
# row order. A factor is written as its level number (1, 2, ... in vegan's level order):
#   dune_env.csv:  Moisture 1 2 4 5 -> 1..4; Management BF HF NM SF -> 1..4;
#                  Use Hayfield Haypastu Pasture -> 1..3; Manure 0..4 -> 1..5
#   mite_env.csv:  Substrate Sphagn1 Sphagn2 Sphagn3 Sphagn4 Litter Barepeat Interface
#                  -> 1..7; Shrub None Few Many -> 1..3; Topo Blanket Hummock -> 1..2
#   varechem.csv:  the 14 soil variables as they are.
# Run from this folder:  Rscript field_data.R
suppressMessages(library(vegan))
data(dune.env)
data(mite.env)
data(varechem)
put <- function(d, file) {
  d[] <- lapply(d, function(v) if (is.factor(v)) as.integer(v) else v)
  write.table(d, file, sep = ",", quote = FALSE, row.names = FALSE,
              col.names = TRUE)
}
put(dune.env, "dune_env.csv")
put(mite.env, "mite_env.csv")
put(varechem, "varechem.csv")
