# The environment of R's vegan `dune` data (its `dune.env`, 20 sample units by 5
# variables) as a second matrix beside dune.csv / dune.wk1 (dune_reference.R), for every
# test that needs dune's environment.
#
# Run once offline, in this folder:
#   Rscript dune_env.R
# It writes dune_env.csv (the head lines of the system's comma-separated format: rows,
# columns, types, names), which the project's own conversion engine turned into
# dune_env.wk1:
#   fenwix-run --start-in DIR --set ImportExportOption=1 --set FileType=4 \
#              --set ImportName=DIR/dune_env.csv --set ModifyOption=1 PORTER
#   (TEMP2.WK1 renamed dune_env.wk1)
# A1 is quantitative; the factors are categorical, coded by their levels' numbers in
# vegan's order: Moisture 1, 2, 4, 5 and Manure 0 to 4 as they are; Management (named
# Manage, a name holds 8 characters) BF 1, HF 2, NM 3, SF 4; Use Hayfield 1, Haypastu 2,
# Pasture 3. The units are named as in dune.csv.
suppressMessages(library(vegan))
data(dune.env)
env <- data.frame(
  A1 = dune.env$A1,
  Moisture = as.numeric(as.character(dune.env$Moisture)),
  Manage = as.integer(dune.env$Management),
  Use = as.integer(dune.env$Use),
  Manure = as.numeric(as.character(dune.env$Manure)))
sheet <- rbind(
  c(nrow(env), "Samples", rep("", ncol(env) - 1)),
  c(ncol(env), "Environment", rep("", ncol(env) - 1)),
  c("", "Q", rep("C", ncol(env) - 1)),
  c("", colnames(env)),
  cbind(paste0("S", rownames(dune.env)), as.matrix(format(env, trim = TRUE))))
write.table(sheet, "dune_env.csv", sep = ",", quote = FALSE, row.names = FALSE,
            col.names = FALSE, eol = "\r\n")
