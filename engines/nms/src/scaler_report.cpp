// The scaling engine's report texts, in the layouts of its result file, stress
// file "TEMP.STR" and run log "LOGLIST.TXT".
#include "scaler_report.h"

#include <algorithm>

#include "fenwix/formats/fields.h"
#include "fenwix/results/strfile.h"
#include "fenwix/workfiles.h"

namespace fw::nms::report {

namespace {

// Both answers are ten characters long with their blanks in front, so they fill the A10 fields of
// analysisHeader and end in the same column as the numbers printed through I10.
std::string_view yesNo(bool v) { return v ? "       YES" : "        NO"; }

// Gives the numbers 1 to k for the axis headings, so k = 3 gives 1, 2, 3. The headings that take
// them have room for six (6I11), the largest number of axes the options list names.
std::vector<int> axisNumbers(int k) {
  std::vector<int> v;
  for (int a = 1; a <= k; ++a) v.push_back(a);
  return v;
}

// Prints one line per point: its number counted from 1, its name and its k coordinates. The
// coordinates in y lie axis by axis, so names must hold at least n entries and y at least n times
// k values.
void pointLines(eng::TextOut& out, std::span<const std::string> names, const float* y, int n,
                int k) {
  std::vector<float> row(static_cast<std::size_t>(k));
  const eng::Format f("(I6,1X,A8,6F11.4)");
  for (int i = 0; i < n; ++i) {
    // The coordinates of one point lie n places apart in y and have to be gathered before the
    // format can take them as one span. With n = 10, the second axis (a = 1) of the third point (i
    // = 2) is y[12].
    for (int a = 0; a < k; ++a) row[a] = y[static_cast<std::size_t>(a) * n + i];
    out.write(f, {i + 1, names[i], std::span<const float>(row)});
  }
}

}  // namespace

// Codes run from 1, so code 1 takes kLabels[0] and code 8 the last label. Any other code gives ten
// blanks, as wide as the labels, which keeps the option line in its columns.
std::string_view measureLabel(int code) {
  static constexpr std::string_view kLabels[] = {"  SORENSEN", "REL.SOREN.", "   JACCARD",
                                                 " EUCLIDEAN", " REL.EUCL.", "   CORREL.",
                                                 "CHI-SQUARE", "SQR.EUCLID"};
  return code >= 1 && code <= 8 ? kLabels[code - 1] : "          ";
}

void banner(eng::TextOut& out) {
  out.write("(/,/,21('*'),' Nonmetric Multidimensional Scaling ',21('*'))", {});
}

// Echoes the title, the size of the matrix and the chosen options ahead of the results. Values are
// matched to the format fields purely by position, so a field added to or moved in a format string
// needs the same change in the argument list after it.
void analysisHeader(eng::TextOut& out, const ScalerSettings& s, std::string_view rowLabel,
                    std::string_view colLabel, int n, int p) {
  static constexpr std::string_view kSpeed[] = {"     QUICK", "    MEDIUM", "  THOROUGH"};
  out.write("(/,/,A80)", {s.description});
  out.write("('Ordination of ',A8,' in ',A8,' space.',I11,' ',A8,I9,' ',A8)",
            {rowLabel, colLabel, n, rowLabel, p, colLabel});
  out.write("(/,9X,'The following options were selected:')", {});
  out.write(
      "('ANALYSIS OPTIONS' / 8X,' 1. ',A10,' = Distance measure' /"
      " 8X,' 2. ',I10,' = Number of axes (max. = 6)' /"
      " 8X,' 3. ',I10,' = Maximum number of iterations' /"
      " 8X,' 4. ',A10,' = Starting coordinates (random or from file)' /"
      " 8X,' 5. ',I10,' = Reduction in dimensionality at each cycle')",
      {measureLabel(s.measure), s.axes, s.maxIterations, s.fromFile ? " FROM FILE" : "    RANDOM",
       s.reduction});
  // A randomOption of 1 prints as time seeds and any other value as user-supplied. The second
  // label is cut to ten characters to fit its A10 field.
  out.write(
      "(8X,' 6. ',F10.2,' = Step length',' (rate of movement toward minimum stress)' /"
      " 8X,' 7. ',A10,' = Random number seeds (use time vs. user-','supplied)' /"
      " 8X,' 8. ',I10,' = Number of runs with real data' /"
      " 8X,' 9. ',I10,' = Number of runs with randomized data' /"
      " 8X,'10. ',A10,' = Autopilot')",
      {s.stepLength, s.randomOption == 1 ? "  USE TIME" : "USER-SUPPL", s.realRuns, s.randRuns,
       yesNo(s.autopilot)});
  out.write(
      "(8X,'11. ',F10.6,' = Stability criterion, standard deviations',' in stress' /"
      " 25X,'over last',I4,' iterations.')",
      {s.stable, s.lastN});
  // Without the autopilot item 12 is left out and the numbering goes from 11 straight to 13. The
  // clamp keeps the index inside the three labels: a speed of 0 prints as QUICK and one of 7 as
  // THOROUGH.
  if (s.autopilot)
    out.write("(8X,'12. ',A10,' = Speed vs. thoroughness')",
              {kSpeed[std::clamp(s.speed, 1, 3) - 1]});
  // The items after 15 print in the order 18, 17, 16, 19, and the arguments follow that printed
  // order: nmsStress, plotDistance, writeConfiguration, varimax. Sorting either list by number
  // alone would put answers beside the wrong questions.
  out.write(
      "('OUTPUT OPTIONS' / 8X,'13. ',A10,' = Write distance matrix?' /"
      " 8X,'14. ',A10,' = Write starting coordinates?' /"
      " 8X,'15. ',A10,' = List stress, etc. for each iteration?' /"
      " 8X,'18. ',A10,' = Plot stress vs. iteration?' /"
      " 8X,'17. ',A10,' = Plot distance vs. dissimilarity?' /"
      " 8X,'16. ',A10,' = Write final configuration?' /"
      " 8X,'19. ',A10,' = Write varimax-rotated or unrotated',' scores for graph?' /"
      " 8X,'20. ',A10,' = Write run log?' /"
      " 8X,'21. ',A10,' = Write weighted-average scores for ',A8,'?' / 78('-') /)",
      {yesNo(s.writeDistance), yesNo(s.writeCoordinates), yesNo(s.listStress), yesNo(s.nmsStress),
       yesNo(s.plotDistance), yesNo(s.writeConfiguration), s.varimax ? "   ROTATED" : " UNROTATED",
       yesNo(s.logList), yesNo(s.graphCol), colLabel});
  // The seed is left out only when the start comes from a file and there are fewer than two runs.
  if (!s.fromFile || s.runs() >= 2)
    out.write("(I10,' = Seed for random number generator.')", {s.seed});
  if (s.fromFile) out.write("(/,'File containing starting coordinates:' / A240)", {s.startFile});
}

// Prints the lower triangle without the diagonal. The number of points is taken from names, and
// packed must hold n(n-1)/2 distances, row after row: one for the second point, two for the third
// and so on.
void distanceMatrix(eng::TextOut& out, std::string_view title, std::span<const std::string> names,
                    std::span<const float> packed) {
  const int n = static_cast<int>(names.size());
  out.write(
      "(/,/,A80 / 20X,'DISTANCE MATRIX' / 9X,'Not including diagonal and redundant elements.')",
      {title});
  constexpr int kTriangleLimit = 31;  // up to 30 points the matrix prints as a triangle
  if (n < kTriangleLimit) {
    // The last point has no column of its own in the lower triangle, so n - 1 names head the
    // columns, at most 29. Each heading takes 12 places, as does each E11.6 value with its blank,
    // and 9X skips the width of the row name.
    out.write("(9X,29(2X,A8,2X))", {names.subspan(0, static_cast<std::size_t>(n - 1))});
    const eng::Format f("(A8,1X,30(E11.6,1X))");
    for (int i = 1; i < n; ++i) {
      // Row i follows the 1 + 2 + ... + (i-1) values of the rows before it. Row 4 thus starts at 4
      // * 3 / 2 = 6 and takes the four values 6 to 9.
      const std::size_t start = static_cast<std::size_t>(i) * (i - 1) / 2;
      out.write(f, {names[i], packed.subspan(start, static_cast<std::size_t>(i))});
    }
  } else {
    // From 31 points on a row no longer has to fit one line: the name stands alone and its
    // distances follow ten to a line, the format starting over as in Fortran. A row of 25
    // distances takes three lines.
    const eng::Format nameF("(A8)"), valF("(10(E11.6,1X))");
    for (int i = 1; i < n; ++i) {
      const std::size_t start = static_cast<std::size_t>(i) * (i - 1) / 2;
      out.write(nameF, {names[i]});
      out.write(valF, {packed.subspan(start, static_cast<std::size_t>(i))});
    }
  }
}

void equalDistances(eng::TextOut& out, float distance) {
  out.write(
      "(/,'Every distance between two rows equals',G14.6,'.' /"
      " 'Equal distances have no rank order to preserve, so there is' /"
      " 'no configuration to find.  Check for rows that are all zero' /"
      " 'or identical.' /)",
      {distance});
}

void zeroAxisWarning(eng::TextOut& out) {
  out.write(
      "(/,'Warning: more dimensions requested than are present in' /"
      " '         file with initial configuration.  Generating' /"
      " '         random numbers to fill out initial configuration.' /)",
      {});
}

// All kmax axes are printed, from a start laid out axis by axis as pointLines expects.
void startingCoordinates(eng::TextOut& out, std::string_view rowLabel,
                         std::span<const std::string> names, const float* y, int n, int kmax) {
  out.write(
      "(/,/,' Coordinates of starting configuration' / '    ',A8,'        Axis' / '   No.  "
      "Name',6I11)",
      {rowLabel, axisNumbers(kmax)});
  pointLines(out, names, y, n, kmax);
}

void solutionHeading(eng::TextOut& out, int k) {
  out.write("(/,/,/,/,5X,16('*'),I2,'-dimensional solution ',16('*'))", {k});
}

void iterationListHeader(eng::TextOut& out) {
  out.write(
      "(/,'List of stress, step length, and magnitude of the gradient' /"
      " '    vector at each iteration.' / /"
      " '  Step',4X,'Stress',1X,'Instability','  StepLength',4X,'Mag(G)')",
      {});
}

void finalStress(eng::TextOut& out, const SolveResult& r, int k) {
  out.write(
      "(/,F14.5,' = final stress for',I2,'-dimensional solution' / F14.5,' = final instability' /"
      " 6X,I8,' = number of iterations')",
      {r.stress100, k, r.instability, r.iterations});
}

void configuration(eng::TextOut& out, std::string_view rowLabel, std::span<const std::string> names,
                   const float* y, int n, int k) {
  // The words "Number Name" with their blanks take 15 places, the same as the number, blank and
  // name that pointLines writes, so each axis number ends above the last digit of its scores.
  out.write(
      "(/,'Final configuration (ordination scores) for this run' / '    ',A8,'          Axis' /"
      " 'Number Name    ',6I11)",
      {rowLabel, axisNumbers(k)});
  pointLines(out, names, y, n, k);
}

void shepardSkipped(eng::TextOut& out) {
  out.write(
      "(/,/,'Plot of distance vs. dissimilarity was skipped.' /"
      " '     The data set is large enough that the plot would be' /"
      " '     too cluttered.  Use coordinates in SHEPARD.TXT to create' /"
      " '     this plot in a graphics package or spreadsheet program.' /)",
      {});
}

// The fields stand in fixed columns, 7, 2, 2, 2, 15, 8 and 13 wide, 49 in all, with no separators.
// parseLogRecord reads by these same widths, so the two must change together.
void logRecord(eng::TextOut& log, const LogRecord& r) {
  log.write("(I7,2I2,I2,E15.8,I8,F13.8)",
            {r.run, r.randomized, r.fromFile, r.dims, r.stress, r.iterations, r.instability});
}

// The cursor moves along the line field by field, so the calls must stay in the order in which
// logRecord writes. Success is asked for once at the end; on false r may be partly filled and its
// values should not be used.
bool parseLogRecord(std::string_view line, LogRecord& r) {
  eng::FieldCursor f(line);
  f.integer(7, r.run);
  f.integer(2, r.randomized);
  f.integer(2, r.fromFile);
  f.integer(2, r.dims);
  f.real(15, 8, r.stress);
  f.integer(8, r.iterations);
  f.real(13, 8, r.instability);
  return f.ok();
}

// Prints the log table from records expected in run order, real runs first. bestRun holds the
// number of the best run for each dimensionality, with the one for k axes at place k - 1.
void runLog(eng::TextOut& out, std::span<const LogRecord> records, int realRuns, float stable,
            std::span<const int> bestRun) {
  // The run column takes four places up to run 9999 and the digits it needs beyond
  // (randomized runs go up to 25998), the heads and rules widened with it.
  int last = 0;
  // The largest run number is searched for over all records, and an empty list leaves 0, which
  // still gives the width of four.
  for (const LogRecord& r : records) last = std::max(last, r.run);
  const int runWidth = std::max(4, static_cast<int>(std::to_string(last).size()));
  // The width is at least 4, so this count cannot go negative. Run 9999 gives no padding; run
  // 25998 gives a width of 5, one blank before the headings and rules of 71 dashes.
  const std::string pad(static_cast<std::size_t>(runWidth - 4), ' ');
  const std::string dashes(static_cast<std::size_t>(66 + runWidth), '-');
  out.line("");
  out.line("RUN LOG");
  out.line(dashes);
  out.line(pad + "    Random Start Dimen-    Final  Iter-              Best for   File");
  out.line(pad + "Run  data? file?  sions   stress ations Instability*  x axes   saved**");
  out.line(dashes);
  // The format is put together on each call because the width of its first field depends on the
  // records: I4 as a rule, I5 when the largest run is 25998.
  const eng::Format f("(I" + std::to_string(runWidth) + ",2I6,I7,F9.3,I6,F13.8,A1,4X,A1,2X,A12)");
  bool dashed = false;
  for (const LogRecord& r : records) {
    // One rule parts the real runs from the randomized ones. With 40 real runs it comes before the
    // first record of run 41, and the flag keeps later records from drawing it again.
    if (r.run > realRuns && !dashed) {
      out.line(dashes);
      dashed = true;
    }
    // The range of dims is tested first so that bestRun is not read outside its bounds. A record
    // with 2 axes is marked when bestRun[1] equals its run number.
    const bool best =
        r.dims >= 1 && r.dims <= static_cast<int>(bestRun.size()) && bestRun[r.dims - 1] == r.run;
    // Adding to '0' gives a digit only up to 9, which is enough for at most six axes. The mark and
    // the file name appear together or both stay blank.
    const std::string digit = best ? std::string(1, static_cast<char>('0' + r.dims)) : " ";
    const std::string file = best ? configFileName(r.dims) : "";
    // An instability exactly equal to the criterion counts as met; only a larger one gets the
    // asterisk explained below the table.
    out.write(f, {r.run, r.randomized, r.fromFile, r.dims, r.stress, r.iterations, r.instability,
                  r.instability > stable ? "*" : " ", digit, file});
  }
  out.line(dashes);
  out.write(
      "('Random data: 0 = not randomized, 1 = randomized' /"
      " 'Start file: 0 = random starting coordinates, ','1 = read from file' /"
      " 'Seeds: initial seeds for random number generator')",
      {});
  out.line("* Stability criterion not met.");
  out.write(
      "('**To run a single NMS ordination that repeats the best result,' /"
      " '  specify this file as the starting configuration,' /"
      " '  rather than using a random start.  It is best to' /"
      " '  save this file under a new name, to avoid its being' /"
      " '  overwritten by the next NMS run.  To do this, open the' /"
      " '  file using File | Open | Graph Row file, then' /"
      " '  File | Save as | Graph Row file (then specify new name).')",
      {});
}

// The layout comes from the stress functions, here as in stressTableRow. The randomized flag given
// here should agree with that of the rows, which hold either three values or six.
void stressFileHeader(eng::TextOut& str, bool randomized, std::string_view title, int kmax) {
  str.raw(stress::head(randomized, title, kmax));
}

void stressTableHeader(eng::TextOut& out, int realRuns, int randRuns) {
  out.write(
      "(/,/,'STRESS IN RELATION TO DIMENSIONALITY (Number of Axes)' / 68('-') /"
      " 10X,'Stress in real data',10X,'Stress in randomized data')",
      {});
  // (7X,I10,' run(s)',15X,'Monte Carlo test,',I5,' runs'), the count of randomized runs
  // kept apart from the comma when it fills its five columns.
  std::string runs;
  eng::putX(runs, 7);
  eng::putI(runs, realRuns, 10);
  eng::putA(runs, " run(s)");
  eng::putX(runs, 15);
  eng::putA(runs, "Monte Carlo test,");
  // A count such as 25998 fills all five columns and would touch the comma under a plain I5, while
  // 999 leaves two blanks by itself.
  eng::putApartI(runs, randRuns, 5);
  eng::putA(runs, " runs");
  out.line(runs);
  out.write("(6X,25('-'),2X,35('-') / 'Axes',2('  Minimum     Mean  Maximum'),'      p' / 68('-'))",
            {});
}

// Each dimensionality goes to two places, the report table and the stress file. With randomized
// runs both get the minimum, mean and maximum of real and randomized data, and the report also
// gets p; otherwise both get the real data alone.
void stressTableRow(eng::TextOut& out, eng::TextOut& str, int k, const StressSummary& s) {
  if (s.randomized) {
    static const eng::Format row("(I4,6F9.3)");
    std::string line = row({k, s.realMin, s.realMean, s.realMax, s.randMin, s.randMean, s.randMax});
    // Line ends at the end of the formatted text are cut off so that p can be added on the same
    // line; out.line then ends it.
    line.resize(line.find_last_not_of("\r\n") + 1);
    // p = 1/(R + 1) below 0.00005 (R of 20,000 or more) is not shown as 0.0000.
    eng::putFOrE(line, s.p, 10, 4, true);
    out.line(line);
    str.raw(stress::bothLine(s.realMin, s.realMean, s.realMax, s.randMin, s.randMean, s.randMax));
  } else {
    out.write("(I4,3F9.3)", {k, s.realMin, s.realMean, s.realMax});
    str.raw(stress::realLine(s.realMin, s.realMean, s.realMax));
  }
}

// By the formula printed here, 99 randomized runs with none at or below the observed stress give p
// = 1/100, shown as 0.0100 in the table.
void stressTableFooter(eng::TextOut& out) {
  out.write("(68('-'))", {});
  out.write(
      "('p = proportion of randomized runs ','with stress < or = observed stress' /"
      " 'i.e., p  = (1 + no. permutations <= observed)/','(1 + no. permutations)')",
      {});
}

// Serves for one stress value per dimensionality, where stress[k-1] belongs to k axes, so at least
// as many values are needed as rows are printed.
void singleRunTable(eng::TextOut& out, std::span<const float> stress, int kmax, bool fromFile) {
  out.write(
      "(/,/,6X,'STRESS IN RELATION TO DIMENSIONALITY' / 10X,'-------------------------------' /"
      " 10X,'Dimensions    Stress    Change' / 10X,'-------------------------------')",
      {});
  constexpr int kFileRowsShown = 3;  // with a start file only the first three rows are printed
  const eng::Format f("(14X,I2,F14.3,F10.3)");
  for (int k = 1; k <= kmax; ++k) {
    if (fromFile && k > kFileRowsShown) break;
    // The change is the stress of the previous row less this one, positive when the added axis
    // lowers the stress: 30.0 on one axis and 18.5 on two gives 11.500. The first row has nothing
    // before it and shows zero.
    const float change = k == 1 ? 0.0f : stress[k - 2] - stress[k - 1];
    out.write(f, {k, stress[k - 1], change});
  }
  out.write("(10X,'-------------------------------')", {});
}

void reshuffleNote(eng::TextOut& out, int count) {
  out.write(
      "(/,'Randomizing data resulted in undefined distances.' /"
      " 'Data were reshuffled for this reason a total of',I6,' times.')",
      {count});
}

void selectedFile(eng::TextOut& out, std::string_view name, bool autopilot) {
  if (autopilot) out.line("Now rerunning the best ordination with that dimensionality.");
  out.write("(/,'Selected file ',A12,' for the starting configuration for' / '   the final run.')",
            {name});
}

void weightedAverageLine(eng::TextOut& out, int axes, int p, std::string_view colLabel) {
  out.write(
      "(/,'Writing weighted average scores on',I2,' axes for',I6,1X,A8 / '   into file for "
      "graphing.')",
      {axes, p, colLabel});
}

// The caller passes minutes, not seconds: a run of 90 seconds has to arrive as 1.5 and prints as
// 1.50.
void closing(eng::TextOut& out, double minutes) {
  out.write("(F12.2,A)", {minutes, " minutes elapsed time."});
  out.write("(/,28('*'),' Calculations finished ',28('*'))", {});
}

// Puts the digit of k in place of the first X in the template, which must therefore contain one. k
// has to be a single digit, since only one character is replaced. runLog takes the names in its
// file column from here.
std::string configFileName(int k) {
  std::string name = files::kConfigTemplate;
  name[name.find('X')] = static_cast<char>('0' + k);
  return name;
}

}  // namespace fw::nms::report
