// The message table of the error reporter: one entry per error code, lines
// separated by '\n', in the wording the program shows. Placeholders inside a
// line: \x01 the number as I6, \x02 the number as I10, \x03 the number as I12,
// \x04 the 8-character name. When a line with a number is written is decided
// by the reporter (errmsg.cpp).
#include "errtable.h"

#include <algorithm>

namespace fw::eng::detail {

namespace {

// clang-format off
constexpr ErrorEntry kTable[] = {
    {-10, "Unexpected condition. Routine terminated."},
    {-9, "Error writing spreadsheet file."},
    {-8, "Error opening file."},
    {-7, "Error closing file."},
    {-6, "Error writing temporary file."},
    {-5, "Error seeking position in temporary file."},
    {-4, "Error writing to output file."},
    {-3, "Error reading row names."},
    {-2, "Number encountered in spreadsheet when expecting label."},
    {-1, "Label encountered in spreadsheet when expecting number."},
    {1, "Could not find or open input file."},
    {2, "Out of data, unexpected end of file."},
    {3, "Data read error."},
    {4, "Matrix too large."},
    {5, "Matrix too small."},
    {6, "Error in matrix definition lines."},
    {7, "Error reading column names."},
    {8, "Error reading variable types."},
    {9, "Out of memory OR error allocating memory."},
    {10, "Error opening output file."},
    {11, "Cannot find Fenwix options file"},
    {12, "Error deallocating memory."},
    {13, "Error reading main matrix."},
    {14, "Error reading second matrix."},
    {15, "Error reading Fenwix options file.\nItem:\x01"},
    {16, "Error reading printer options file, PRTOPT.FIL"},
    {17, "Error opening PRTOPT.FIL or file not found."},
    {18, "Error opening output file TEMP.WK1"},
    {19, "Please convert calculated fields in spreadsheet to values."},
    {20, "Error writing header lines."},
    {21, "Error writing main matrix."},
    {22, "Error writing column names."},
    {25, "Species coding errors.  See result file."},
    {26, "Zero variance in one or more variables;\nattempt to divide by zero.\nVariable number\x01       Name: \x04"},
    {27, "Sum for relativizing is zero; cannot divide by zero\nVariable number\x01       Name: \x04"},
    {30, "Eigenanalysis failed -- program terminated."},
    {31, "Error: negative variance in outlier analysis"},
    {32, "Error: one or more rows is empty"},
    {33, "Cluster error: impossible condition, no groups."},
    {34, "Error calculating index of chaining."},
    {35, "Cannot log-transform zeros or negative numbers."},
    {36, "Parameter cannot be negative."},
    {37, "Cannot take root of a negative number."},
    {38, "Values too large for arcsine transform."},
    {39, "Parameter must be positive."},
    {40, "First axis is empty."},
    {41, "Second axis is empty."},
    {42, "Graph file not found."},
    {43, "Graph file does not correspond to data file."},
    {44, "Graph file does not correspond to second matrix."},
    {45, "Please transpose main matrix then reselect GRAPH."},
    {46, "Matrix has no positive values."},
    {47, "Negative numbers not allowed for this transform"},
    {48, "File with starting configuration not found"},
    {49, "File with start configuration does not match data"},
    {50, "Program interrupted by user."},
    {51, "Error calculating distance matrix."},
    {52, "Second matrix is not compatible with main matrix"},
    {57, " Out of data reading CHOICES.TMP"},
    {58, " Variable name in CHOICES.TMP doesn`t match data."},
    {59, "Cannot find or open file CHOICES.TMP"},
    {60, "Options from Fenwix options file not recognized"},
    {61, "Routine not yet written."},
    {62, "Program flow should never come here."},
    {63, "Empty variables; attempt to divide by zero.\nVariable number\x01   Name: \x04"},
    {64, "Grouping variable does not match names"},
    {65, "Grouping variable defines too many groups"},
    {66, "Only one group resulted from the given definition"},
    {67, "One or more groups contains only one item.\nSee result file for more information."},
    {68, "Error in group definitions or exclusions"},
    {69, "No groups resulted from the given definition"},
    {70, "Error opening DECO.FIL or file not found"},
    {71, "Too many species found in DECO.FIL"},
    {72, "Too many samples found in DECO.FIL"},
    {73, "Out of space: more than half of data is nonzero"},
    {74, "Negative number found in data file"},
    {75, "Non-sequential sample in DECO.FIL"},
    {76, "Delete empty columns from matrix, then rerun\nColumn number\x01"},
    {77, "Delete empty rows from matrix, then rerun\nRow number\x01"},
    {80, "Cut levels out of order, please try again."},
    {81, "Minimum group size for division out of bounds"},
    {82, "Maximum number of indicators out of bounds"},
    {83, "Maximum number of species in table out of bounds"},
    {84, "Maximum level of divisions out of bounds"},
    {85, "Not enough memory for species + pseudospecies"},
    {86, "Too many sample units"},
    {87, "Minimum group size for division larger \nthan number of samples"},
    {90, "No break groups, so cannot aggregate samples"},
    {91, "See list of errors in result file"},
    {95, "Matrices are incompatible."},
    {96, "Cannot normalize empty variables."},
    {97, "Secondary matrix not found."},
    {98, "Number of columns in second matrix cannot exceed\nthe number of rows in the main matrix for CCA."},
    {99, "Matrices are incompatible. \nCCA requires the same number of rows in both matrices."},
    {100, "Array exceeds bounds.  More information in results file."},
    {101, "Eigenvalue is negative or zero. \nCannot solve transition equations."},
    {102, "Cannot solve weighted least squares (singular matrix).\nPlease check contents of matrices."},
    {110, "Variable name used more than once.\nEdit spreadsheet to make names unique then rerun."},
    {111, "Too many items on one line."},
    {112, "Are data in decorana condensed format?\nNumber of items per data line is incorrect.\n\x02 read as number of items/line."},
    {113, "Error reading decorana condensed format.\nCheck contents of data file."},
    {114, "Error sorting matrix."},
    {115, "2nd matrix is empty after excluding categorical variables. \n"
          "Consider recoding categorical variables into binary \n"
          "variables (0/1 dummy variables) treated as \n"
          "Quantitative.  A variable with n classes should be \n"
          "represented by n-1 dummy variables."},
    {116, "Failure to converge on a solution.\n   Procedure aborted.  Check contents of data file."},
    {117, " Could not find p-value for t distribution.\n Error in routine BETAI"},
    {118, " Could not find p-value for t distribution.\n Error in routine BETACF"},
    {119, " No degrees of freedom, could not find p-value"},
    {120, " Number of rows must equal number of columns in \n a distance matrix."},
    {163, "More than one instance of each group occurs \nin one or more blocks."},
    {164, "Blocking variable does not match names"},
    {165, "Blocking variable defines too many groups"},
    {166, "Only one block resulted from the given definition"},
    {167, "One or more blocks contains only one item.\nSee result file for more information."},
    {168, "Error in block definitions or exclusions"},
    {169, "No blocks resulted from the given definition"},
    {170, "Distance measure incompatible with alignment of blocks"},
    {171, "Groups must be equal sized to run blocked MRPP"},
    {172, "Blocks must be equal sized to run blocked MRPP"},
    {173, "At least one group must have more than 2 items"},
    {174, "Error solving NMS.  See result file."},
    {175, "Calibration data does not match calibration scores."},
    {176, "Names in calibration data do not match those with scores.More information in result file."},
    {177, "Rescaling failed; more information in result file."},
    {178, "Could not use meter.dll -- incomplete copy."},
    {179, "Could not get addresses from meter.dll."},
    {180, "Could not free meter.dll."},
    {181, "Could not use profiler.dll."},
    {182, "Could not free meter.dll."},
    {183, "Database file must have delimiters"},
    {184, "Error reading database file; see result file"},
    {185, "Negative number(s) in data not compatible with this distance measure"},
    {186, "Shuffling data resulted in undefined distances\n"
          "over 10,000 times. Abandoning effort to shuffle.\n"
          "See Help | Frequently Asked Questions | FAQ on NMS"},
    {187, "Eigenvalue greater than or equal to 1 is not compatible with Hill`s scaling. Check stability of CCA solution."},
    {188, "Inconsistency in *.csv file: number of attributes in matrix\n"
          "is not the same as number of commas in first line of csv file."},
    {189, "Error during internal write"},
    {190, "Categorical variable has too many categories."},
    {191, "Could not find selected variable in predictor matrix."},
    {192, "Selected variable must be quantitative."},
    {193, "Selected response variable \x04 not found in response matrix."},
    {194, "Selected response variable \x04 does not match model."},
    {195, "No quantitative predictors are available; cannot perform least squares regression."},
    {196, "Match for NEW CASES variable \x04 not found in second matrix."},
    {197, "Nothing to report.  Please request an output matrix."},
    {198, "Too few data points for number of variables"},
    {199, "Error reading Fenwix options file"},
    {200, "Response variable has no variance when treated as presence-absence. See result file."},
    {201, "Too many missing estimates to allow a graph.\nCheck data, model, and controls on overfitting."},
    {202, "GIS input files do not match each other"},
    {203, "Match not found for GIS variable: \x04"},
    {204, "Error assigning estimate to bin for GIS output"},
    {205, "No GIS estimates were calculated successfully"},
    {206, "Too few degrees of freedom to calculate p for t: need d.f.> 3"},
    {207, "Error in backwards elimination."},
    {208, "Error: total sum of squares is less than or equal to zero."},
    {209, "Error: no predictors in model."},
    {210, "Error: zero tolerance in routine GETWEIGHT."},
    {211, "Error calculating number of states in free search."},
    {212, "Error: target species not selected."},
    {213, "Error: cannot tune linear regression."},
    {214, "Error: No quantitative variables in the model so cannot tune."},
    {215, "Error: curve type option not recognized."},
    {216, "Error setting up control values."},
    {217, "No variables in NEW CASES matrix matched existing model."},
    {218, "Error: need at least 1 categorical variable for this kind of run"},
    {219, "Error: all neighborhoods empty would result in division by zero."},
    {220, "Error: number of monte carlo runs less than or equal to zero."},
    {221, "Error: cannot evaluate likelihood ratio."},
    {222, "Error calculating gamma function."},
    {223, "Error calculating local linear weights."},
    {224, "Error calculating regression coefficients."},
    {225, "Error converting tolerances to percents."},
    {226, "Error: model has no parameters."},
    {227, "Error calculating local mean: \nprobability out of bounds."},
    {228, "Model form is inconsistent with data type."},
    {229, "Requested minimum average neighborhood size\n is not less than sample size minus 1"},
    {230, "Response and predictor rows do not match\n in validation data set."},
    {231, "No models were found in a randomization run."},
    {232, "Error setting up models for free search."},
    {233, "Error in specifications for trial model."},
    {234, "Cannot get Gaussian weight for predictor\n with zero tolerance."},
    {235, "Screening did not produce a satisfactory \nsingle-predictor model."},
    {236, "Negative numbers in data not allowed for this operation."},
    {237, "Empty columns not allowed for this operation."},
    {238, "This operation requires at least 3 sample units."},
    {239, "An axis is empty."},
    {240, "Unknown node number in wizard.\nNode number:\x03"},
    {241, "Too many bins (categories) to plot a discrete distribution. Please select continuous distribution."},
    {242, "Attempt to take factorial of negative number"},
    {243, "Cannot calculate factorial with these data.\n Try selecting a continuous distribution instead of discrete."},
    {244, "\x04 has unbalanced group sizes."},
    {245, "No variance within groups."},
    {246, "A factor in the design appears more than once: \x04"},
    {247, "No replication within groups."},
    {248, "Must be one and only one instance of each group in each block."},
    {249, "Main matrix must be symmetrical to be a distance matrix."},
    {250, "Main matrix must be square, rows=cols, to be a distance matrix."},
    {251, "Dominance curves require 3 or more columns in the main matrix."},
    {252, "Unequal cell sizes not permitted.  See result file for details."},
    {253, "Cannot relativize by max=0\nColumn number\x01"},
    {254, "Too many possible models for tuning; reduce no. of predictors."},
    {255, "A value is not a finite single-precision number\n(too large, or undefined).  Column: \x04"},
    {256, "A value cannot be written in the export format;\nthe export file was not written.\nRow number\x01   Column: \x04"},
    {257, "A statistic is beyond single precision (infinite or undefined).\nConsider dividing or multiplying the data by a constant."},
    {258, "Error reading GROUPS.TMP, the list of excluded groups.\nLine number\x01"},
    {259, "Error reading GROUPS2.TMP, the list of excluded groups.\nLine number\x01"},
    {260, "Matrices are incompatible.\nThe main and second matrices must have the same number of rows."},
    {261, "No file name was given for the spreadsheet to write."},
    {262, "A value is too large for single precision.  Column: \x04"},
    {263, "A value is not a number (infinite or undefined).  Column: \x04"},
    {264, "The counts of rows and columns are larger than the file holds."},
    {266, "A row name is blank; every row needs a name."},
    {267, "A column name is blank; every column needs a name.\nColumn number\x01"},
    {268, "The species file is empty: it lists no species."},
    {269, "Squared distances are below single precision (too small to hold).\nConsider multiplying the data by a constant."},
    {270, "A calibration score cannot be used: it is not a number\nbetween -10000 and 10000."},
    {281, "Chi-square distance not available.\nChoose another distance measure for the calibration ordination."},
    {282, "The sample units fall into groups that share no species:\nan axis has eigenvalue 1 and no within-sample variance to scale by.\nOrdinate each group on its own."},
    {283, "A total to divide by is zero, or zero within rounding;\ncannot divide by zero.\nNumber\x01   Name: \x04"},
};

// The wordings of the engines built before the table was revised.
constexpr ErrorEntry kOlder[] = {
    {186, "Shuffling data resulted in undefined distances\nover 10,000 times. Abandoning effort to shuffle"},
    {241, "Too many bins to plot discrete distribution"},
    {243, "Overflow calculating factorial"},
};
// clang-format on

static_assert(std::size(kTable) == 218, "the error table holds 218 codes");

}  // namespace

std::span<const ErrorEntry> errorEntries() { return kTable; }

const char* errorTemplate(int code, ErrorTable table) {
  const int variant = static_cast<int>(table);
  auto absentIn = [&](int lo, int hi) { return code >= lo && code <= hi; };
  switch (table) {
    case ErrorTable::Full:
      break;
    case ErrorTable::Linkage:
      if (code == 254) return nullptr;
      break;
    case ErrorTable::Modify:
    case ErrorTable::Scaler:
      if (absentIn(247, 251) || code == 253 || code == 254) return nullptr;
      break;
    case ErrorTable::Placer:
      if (absentIn(247, 250) || absentIn(252, 254)) return nullptr;
      break;
  }
  const bool older186 = variant >= static_cast<int>(ErrorTable::Linkage);
  const bool older241 = variant >= static_cast<int>(ErrorTable::Scaler);
  if ((code == 186 && older186) || ((code == 241 || code == 243) && older241)) {
    for (const ErrorEntry& e : kOlder)
      if (e.code == code) return e.text;
  }
  auto it = std::lower_bound(std::begin(kTable), std::end(kTable), code,
                             [](const ErrorEntry& e, int c) { return e.code < c; });
  return it != std::end(kTable) && it->code == code ? it->text : nullptr;
}

}  // namespace fw::eng::detail
