// The result-file sections of the principal components engine, each written
// in its fixed columns: banner, requests, option line, cross-products matrix,
// variance table, eigenvectors, scores, biplot factor, randomization results
// and stopping rules. The engine's main routine decides which to write.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "fenwix/formats/format.h"
#include "fenwix/ordination/pca.h"
#include "fenwix/ordination/pca_random.h"

namespace fw::ord::prinax {

using fw::eng::TextOut;

void writeBanner(TextOut& out, std::string_view arows, std::string_view acols);
// runs 0: the test was not requested.
void writeRandomRequest(TextOut& out, int runs);
void writeSeed(TextOut& out, int seed);
void writeDescription(TextOut& out, std::string_view description);
void writeOptionLine(TextOut& out, CrossProducts option, std::string_view acols);
void writeEmptyPairsWarning(TextOut& out);
// The lower triangle of c (p by p, by columns), one block of rows per column.
void writeCrossProducts(TextOut& out, std::span<const double> c, std::size_t p,
                        std::span<const std::string> colnames);
// False when a line could not be written even in general format: the line
// "Error writing eigenvalue table." stands in its place and the run must end.
bool writeVarianceTable(TextOut& out, const VarianceTable& t);
// Unit-length (scaled false) or standard-deviation (scaled true) eigenvectors,
// p by q by columns.
void writeEigenvectors(TextOut& out, std::span<const float> vectors, std::size_t p, std::size_t q,
                       bool scaled, std::string_view acols, std::span<const std::string> colnames);
void writeGraphFileError(TextOut& out);
void writeScores(TextOut& out, std::span<const float> scores, std::size_t n, std::size_t q,
                 std::string_view arows, std::span<const std::string> rownames);
void writeInflation(TextOut& out, float factor);
void writeWeightedAverageNote(TextOut& out, std::size_t q, std::size_t p, std::string_view acols);
void writeBeginRandomizations(TextOut& out);
void writeRandomizationResults(TextOut& out, std::span<const RandomizationTally::Axis> axes,
                               std::size_t runs);
void writeStoppingRules(TextOut& out, const StoppingRules& rules);
void writeSheetTooLarge(TextOut& out);
void writeEnd(TextOut& out);

}  // namespace fw::ord::prinax
