// The 2-D ordination graph window on the offscreen platform: reading the files on
// showing, the simple scatterplot rendered to an image (background, frame and row
// symbols at the pixels of the layout), the axis pair 1 vs 3 and reflection moving
// the points where the coordinate engine puts them, and damaged files closing the
// window after their message.
#include "fenwix/graph/picture_output.h"
#include "graph_window_fixture.h"

namespace fw::graph {
namespace {

TEST(GraphMainForm, SimpleScatterplotDrawsBackgroundFrameAndRowSymbols) {
  Window w(kRows, kCols);
  w.form->resize(820, 700);
  w.show();
  ASSERT_TRUE(w.form->IsActivated());
  EXPECT_TRUE(w.host.errors.empty());
  EXPECT_EQ(w.form->Ordination().AxisCount, 3);
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  ASSERT_EQ(w.form->GraphKind(), kSimpleScatter);
  const QImage img = w.client();
  savePng(img, "graph2d_axes_1_2.png");
  const ScatterLayout& L = w.form->Layout();
  EXPECT_EQ(L.Bounds.width(), L.GraphWidth);

  // Background: the window's colour around the graph.
  const Color gray = BackgroundColor(GraphBackground::Gray), black{0, 0, 0};
  EXPECT_EQ(pixel(img, 2, img.height() - 2), gray);
  EXPECT_EQ(pixel(img, L.Bounds.left - 3, L.Bounds.top + 50), gray);
  // Box frame of weight 2: its left bar just right of the outer ticks, its top bar at TitleHeight.
  const int frameLeft = L.Bounds.left + L.OuterTick + L.YTitleWidth;
  const int frameTop = L.Bounds.top + L.TitleHeight;
  EXPECT_EQ(pixel(img, frameLeft, frameTop + 40), black);
  EXPECT_EQ(pixel(img, frameLeft + 1, frameTop + 40), black);
  EXPECT_EQ(pixel(img, frameLeft + 2, frameTop + 40), gray);
  EXPECT_EQ(pixel(img, frameLeft + 40, frameTop), black);
  EXPECT_EQ(pixel(img, L.Bounds.right - 1, frameTop + 40), black);
  expectRowSymbols(img, *w.form);
  // Column sp1 as a red plus (symbol 355: shape 11, size 3).
  const GraphPoint& sp1 = (*w.form->Ordination().ColPoints)[0];
  const Point at = PlotPixel(L, sp1.Coord[1], sp1.Coord[2]);
  EXPECT_EQ(pixel(img, L.Bounds.left + at.x + 3, L.Bounds.top + at.y),
            PaletteColor(0, false, GraphBackground::Gray));
}

TEST(GraphMainForm, AxisPairAndReflectionMoveThePointsWhereTheCoordinateEngineSays) {
  Window w(kRows, kCols);
  w.form->resize(820, 700);
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();

  w.child<QToolButton>("A1vs3SpeedButton")->click();
  QApplication::processEvents();
  EXPECT_EQ(w.form->Ordination().AxisPair, 2);
  EXPECT_EQ(w.form->Ordination().ShownAxes, (std::array<int, 2>{1, 3}));
  EXPECT_TRUE(w.child<QToolButton>("A1vs3SpeedButton")->isChecked());
  EXPECT_FALSE(w.child<QToolButton>("A1vs2SpeedButton")->isChecked());
  // The engine's working coordinates: the raw scores of axes 1 and 3.
  OrdinationGraph expected = w.form->Ordination();
  RecalcCoordinates(expected);
  for (std::size_t i = 0; i < expected.RowPoints.size(); ++i) {
    EXPECT_EQ(w.form->Ordination().RowPoints[i].Coord[1], expected.RowPoints[i].Score[1]);
    EXPECT_EQ(w.form->Ordination().RowPoints[i].Coord[3], expected.RowPoints[i].Score[3]);
  }
  QImage img = w.client();
  savePng(img, "graph2d_axes_1_3.png");
  expectRowSymbols(img, *w.form);

  // Reflect horizontally: axis 1 is centred (row centroid 0), so its coordinates change sign.
  w.child<QToolButton>("HorizontalSpeedButton")->click();
  QApplication::processEvents();
  EXPECT_TRUE(w.form->Ordination().Reflect[1]);
  EXPECT_EQ(w.form->Ordination().RowPoints[0].Coord[1], -1.0f);
  EXPECT_EQ(w.form->Ordination().RowPoints[1].Coord[1], 1.0f);
  img = w.client();
  savePng(img, "graph2d_axes_1_3_reflected.png");
  expectRowSymbols(img, *w.form);
  // S1 (1, -1) now lies left of S2 (-1, 0) on the screen.
  const ScatterLayout& L = w.form->Layout();
  const auto& rows = w.form->Ordination().RowPoints;
  EXPECT_LT(PlotPixel(L, rows[0].Coord[1], rows[0].Coord[3]).x,
            PlotPixel(L, rows[1].Coord[1], rows[1].Coord[3]).x);

  // Axis 1 against rank from the Axes menu.
  w.form->AxisClick(3);
  EXPECT_TRUE(w.form->Ordination().RankMode);
  EXPECT_EQ(w.form->Ordination().ShownAxes, (std::array<int, 2>{1, 2}));
  EXPECT_FALSE(w.child<QToolButton>("A1vs2SpeedButton")->isChecked());
}

TEST(GraphMainForm, OneAxisFileOpensInRankModeWithTheAxisButtonsDisabled) {
  Window w(header("t", 2) + pointLine("a", {1.0}) + pointLine("b", {3.0}), std::nullopt);
  w.show();
  ASSERT_TRUE(w.form->IsActivated());
  EXPECT_TRUE(w.form->Ordination().RankMode);
  for (const char* name : {"A1vs2SpeedButton", "A1vs3SpeedButton", "A2vs3SpeedButton"})
    EXPECT_FALSE(w.child<QToolButton>(name)->isEnabled()) << name;
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  EXPECT_FALSE(w.form->Layout().NothingToPlot);
}

TEST(GraphMainForm, DamagedFileShowsItsMessageAndClosesTheWindow) {
  Window w(kRows, header("c", 1) + pointLine("sp", {1.0, 2.0}));
  w.show();
  EXPECT_FALSE(w.form->IsActivated());
  EXPECT_EQ(w.host.errors, (std::vector<std::string>{kAxesDifferMsg}));
  QApplication::processEvents();
  EXPECT_FALSE(w.form->isVisible());
  EXPECT_TRUE(w.form->Ordination().RowPoints.empty());
}

TEST(GraphMainForm, RightClickOnAPointTogglesItsLabel) {
  Window w(kRows, kCols);
  w.form->resize(820, 700);
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  const ScatterLayout& L = w.form->Layout();
  const GraphPoint& s3 = w.form->Ordination().RowPoints[2];
  const Point at = PlotPixel(L, s3.Coord[1], s3.Coord[2]);
  // The label "S3" sits above the symbol: count foreground pixels in the box above it.
  const auto inkAbove = [&] {
    const QImage img = w.client();
    int ink = 0;
    for (int y = L.Bounds.top + at.y - 30; y < L.Bounds.top + at.y - 6; ++y)
      for (int x = L.Bounds.left + at.x; x < L.Bounds.left + at.x + 20; ++x)
        ink += pixel(img, x, y) == Color{0, 0, 0};
    return ink;
  };
  EXPECT_EQ(inkAbove(), 0);
  w.form->PaintBoxMouseDown(Qt::RightButton, at);
  QApplication::processEvents();
  EXPECT_TRUE(w.form->FileState().LabelsToggled[0]);
  EXPECT_GT(inkAbove(), 0);
  savePng(w.client(), "graph2d_label_toggled.png");
  w.form->PaintBoxMouseDown(Qt::RightButton, at);
  QApplication::processEvents();
  EXPECT_EQ(inkAbove(), 0);
}

TEST(GraphMainForm, SecondMatrixWithOtherRowsDoesNotMatchTheGraph) {
  Window w(kRows, kCols);
  w.show();
  EXPECT_TRUE(w.form->EntitiesMatchMatrix(0));
  EXPECT_FALSE(w.form->EntitiesMatchMatrix(1));
  EXPECT_EQ(w.host.errors,
            (std::vector<std::string>{"The second matrix has 7 rows; the graph has 4 points."}));
}

TEST(GraphMainForm, PreferenceFilesAreOpenedAndSaved) {
  Window w(kRows, kCols);
  w.form->resize(820, 700);
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();

  // Saving: a reserved name is refused and the dialog comes again; then the file is written.
  const std::string reserved = (w.dir / "FENWIX5.INI").string(),
                    saved = (w.dir / "mine.op2").string();
  w.host.answers = {reserved, saved};
  w.form->SavePreferencesAs1Click();
  EXPECT_EQ(w.host.reservedAsked, std::vector<std::string>{model::ReservedNameMessage(reserved)});
  ASSERT_EQ(w.host.requests.size(), 2u);
  EXPECT_EQ(w.host.requests[0].Title, "Save Preferences File As");
  EXPECT_EQ(w.host.requests[0].FileName, "Graph5.op2");
  EXPECT_EQ(w.host.requests[0].Filter, "Graph 2D option file (*.op2)|*.op2");
  EXPECT_EQ(w.host.remembered, std::vector<std::string>{saved});
  // What this test changed from the defaults comes back (the typed reals follow the locale).
  const model::GraphOptionsSection back = model::ReadGraphOptionsFile(saved);
  EXPECT_TRUE(back.GraphOptions.TickMarks);
  EXPECT_EQ(back.GraphOptions.GraphColor, 1);
  EXPECT_EQ(back.GraphOptions.ColorSymbolsCol, 0);
  EXPECT_EQ(back.GraphFonts, w.host.section.GraphFonts);

  // Opening a file with a black background recolours the window.
  model::GraphOptionsSection black = w.host.section;
  black.GraphOptions.GraphColor = 2;
  const std::string other = (w.dir / "black.op2").string();
  model::WriteGraphOptionsFile(other, black);
  w.host.answers = {other};
  w.form->OpenPreferences1Click();
  EXPECT_EQ(w.host.section.GraphOptions.GraphColor, 2);
  QApplication::processEvents();
  EXPECT_EQ(pixel(w.client(), 2, w.client().height() - 2), BackgroundColor(GraphBackground::Black));
}

TEST(GraphMainForm, NothingToPlotWhenNeitherPointsNorLabelsAreOn) {
  Window w(kRows, kCols);
  model::TGraphOptions& o = w.host.section.GraphOptions;
  o.PlotPointsRow = o.PlotPointsCol = false;
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  EXPECT_EQ(w.host.errors, std::vector<std::string>{kNothingToPlotMsg});
  EXPECT_FALSE(w.form->ScatterPlot()->isVisible());
}

// Without a second matrix and before a plot: no joint plot, no second-matrix
// correlations, nothing to rotate, save or print.
TEST(GraphMainForm, CommandsWaitForTheSecondMatrixAndForAPlot) {
  Window w(kRows, kCols);
  w.show();
  for (const char* name : {"JointPlotSpeedButton", "VariableCutoffButton", "RotateSpeedButton",
                           "PrintSpeedButton", "CorrelationsSecondSpeedButton"})
    EXPECT_FALSE(w.child<QToolButton>(name)->isEnabled()) << name;
  for (const char* name :
       {"SaveGraphAs1", "Print1", "Copy1", "JointPlotBiplot1", "CorrelationsWithSecondMatrix1"})
    EXPECT_FALSE(w.child<QAction>(name)->isEnabled()) << name;
  for (const char* name : {"VectorsSpeedButton", "GridSpeedButton", "CorrelationsMainSpeedButton"})
    EXPECT_TRUE(w.child<QToolButton>(name)->isEnabled()) << name;
  EXPECT_TRUE(w.child<QAction>("SimpleScatterplot1")->isEnabled());
  w.form->ScatterPlotSpeedButtonClick();
  EXPECT_TRUE(w.child<QToolButton>("RotateSpeedButton")->isEnabled());
}

// The window starts wide enough for its whole toolbar, the overlay variable's box and its
// spin button included.
TEST(GraphMainForm, DefaultWindowHoldsTheWholeToolbar) {
  Window w(kRows, kCols);
  const QWidget* spin = w.child<QWidget>("OverlaySpinButton");
  EXPECT_GE(w.form->width(), spin->geometry().right() + 1);
}

}  // namespace
}  // namespace fw::graph

namespace fw::graph {
namespace {

// The box holding every pixel of colour c: left, top, right, bottom (inclusive); empty when none.
std::optional<Rect> colourBox(const QImage& img, Color c) {
  std::optional<Rect> box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (pixel(img, x, y) != c) continue;
      if (!box) box = Rect{x, y, x, y};
      box->left = std::min(box->left, x), box->top = std::min(box->top, y);
      box->right = std::max(box->right, x), box->bottom = std::max(box->bottom, y);
    }
  return box;
}

std::unique_ptr<Window> scatterWindow() {
  auto w = std::make_unique<Window>(kRows, kCols);
  w->form->resize(820, 700);
  w->show();
  w->child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  return w;
}

const Color kRowBlue = PaletteColor(4, false, GraphBackground::Gray);

TEST(GraphOutput, BitmapAtTwiceTheResolutionIsTwiceTheSizeWithTheMarginDoubled) {
  auto w = scatterWindow();
  TGraphMainForm& f = *w->form;
  const int gw = f.GetGraphWidth(), gh = f.Layout().GraphHeight;
  EXPECT_EQ(gw, f.Layout().GraphWidth);  // no legend
  w->host.output.ResolutionScale = 200;
  w->host.answers = {(w->dir / "ordination.bmp").string()};
  f.SaveGraphAsClick();
  EXPECT_EQ(w->form->Output().SaveFormat, 3);
  EXPECT_EQ(w->form->Output().SaveFileName, (w->dir / "ordination.bmp").string());
  ASSERT_EQ(w->host.requests.size(), 1u);
  EXPECT_EQ(w->host.requests[0].Title, "Save Graph As");
  EXPECT_EQ(w->host.requests[0].HelpContext, 4506);
  const QImage big(QString::fromStdString((w->dir / "ordination.bmp").string()));
  ASSERT_FALSE(big.isNull());
  // (width + 12) x 2 by (height + 12) x 2: a 500 x 400 graph gives 1024 x 824.
  EXPECT_EQ(big.size(), QSize((gw + 12) * 2, (gh + 12) * 2));
  EXPECT_EQ(big.depth(), 32);  // Qt reads 24-bit files into 32-bit images
  EXPECT_EQ(fwtest::readFile(w->dir / "ordination.bmp")[28], 24);
  savePng(big, "graph2d_save_200.png");

  // The same graph on the screen: the row symbols' box at twice the size, moved by the
  // doubled 6-pixel margin. Screen pixel X of the paint box is output pixel 2 X + 12.
  const QImage screen = w->client();
  const std::optional<Rect> small = colourBox(screen, kRowBlue), large = colourBox(big, kRowBlue);
  ASSERT_TRUE(small && large);
  const Rect& b = f.Layout().Bounds;
  EXPECT_NEAR(large->left, 2 * (small->left - b.left) + 12, 2);
  EXPECT_NEAR(large->top, 2 * (small->top - b.top) + 12, 2);
  EXPECT_NEAR(large->right, 2 * (small->right - b.left) + 12, 3);
  EXPECT_NEAR(large->bottom, 2 * (small->bottom - b.top) + 12, 3);
  EXPECT_EQ(pixel(big, 1, 1), BackgroundColor(GraphBackground::Gray));

  // "Save Graph" writes the same file again in the same format, without a dialog.
  std::filesystem::remove(w->dir / "ordination.bmp");
  f.SaveGraphClick();
  EXPECT_EQ(w->host.requests.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(w->dir / "ordination.bmp"));
  EXPECT_FALSE(w->form->Output().Exporting);
}

TEST(GraphOutput, JpegCarriesTheResolutionAsItsDensity) {
  auto w = scatterWindow();
  w->host.output.ResolutionScale = 200;
  w->host.answers = {(w->dir / "g.jpg").string()};
  w->form->SaveGraphAsClick();
  EXPECT_EQ(w->form->Output().SaveFormat, 4);
  const std::string b = fwtest::readFile(w->dir / "g.jpg");
  const std::size_t j = b.find(std::string("JFIF\0", 5));
  ASSERT_LT(j, 50u);
  const int dpi = 2 * w->form->ScatterPlot()->logicalDpiY();
  EXPECT_EQ(b[j + 7], 1);
  EXPECT_EQ(((unsigned char)b[j + 8] << 8) | (unsigned char)b[j + 9], dpi);
  EXPECT_EQ(((unsigned char)b[j + 10] << 8) | (unsigned char)b[j + 11], dpi);
  const QImage img(QString::fromStdString((w->dir / "g.jpg").string()));
  EXPECT_EQ(img.width(), (w->form->GetGraphWidth() + 12) * 2);
}

std::string runText(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}
bool haveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(GraphOutput, MetafilesCarryTheDescriptionAndConvertWithTheAxisTitles) {
  auto w = scatterWindow();
  w->host.answers = {(w->dir / "g.emf").string(), (w->dir / "g.wmf").string()};
  w->form->SaveGraphAsClick();
  EXPECT_EQ(w->form->Output().SaveFormat, 1);
  w->form->SaveGraphAsClick();
  EXPECT_EQ(w->form->Output().SaveFormat, 2);
  const std::string emf = fwtest::readFile(w->dir / "g.emf");
  ASSERT_GT(emf.size(), 108u);
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  // "Fenwix", a null, the run description, two nulls, in UTF-16.
  std::u16string desc;
  for (const char c : std::string("Fenwix") + '\0' + "Dune transects" + '\0' + '\0')
    desc.push_back(char16_t(c));
  EXPECT_NE(emf.find(std::string(reinterpret_cast<const char*>(desc.data()), desc.size() * 2)),
            std::string::npos);
  EXPECT_EQ(fwtest::readFile(w->dir / "g.wmf").substr(0, 4), "\xD7\xCD\xC6\x9A");
  const std::filesystem::path artifacts = fwtest::programDir().parent_path() / "artifacts";
  std::filesystem::create_directories(artifacts);
  for (const char* name : {"g.emf", "g.wmf"})
    std::filesystem::copy_file(w->dir / name,
                               artifacts / (std::string("graph2d_save.") + (name + 2)),
                               std::filesystem::copy_options::overwrite_existing);

  if (haveTool("emf2svg-conv")) {
    const std::string svgFile = (w->dir / "e.svg").string();
    runText("emf2svg-conv -i " + (w->dir / "g.emf").string() + " -o " + svgFile);
    const std::string svg = fwtest::readFile(svgFile);
    EXPECT_NE(svg.find("Axis 1"), std::string::npos);
    EXPECT_NE(svg.find("NMS of gradients"), std::string::npos);
  }
  if (haveTool("wmf2svg")) {
    const std::string svg = runText("wmf2svg " + (w->dir / "g.wmf").string());
    EXPECT_NE(svg.find("Axis 2"), std::string::npos);
  }
}

// A name typed without extension is saved in the type chosen under "Files of type", with
// that type's extension: the file's first bytes are that format's signature.
TEST(GraphOutput, SaveAsWritesTheTypeChosenInTheDialog) {
  const struct {
    int type;
    const char* file;
    std::size_t at;
    std::string signature;
  } cases[] = {{0, "g.emf", 40, " EMF"},
               {1, "g.wmf", 0, "\xD7\xCD\xC6\x9A"},
               {2, "g.bmp", 0, "BM"},
               {3, "g.jpg", 0, "\xFF\xD8\xFF"}};
  auto w = scatterWindow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    w->host.answers = {(w->dir / "g").string()};
    w->host.chosenTypes = {c.type};
    w->form->SaveGraphAsClick();
    EXPECT_EQ(w->form->Output().SaveFormat, c.type + 1);
    EXPECT_EQ(w->form->Output().SaveFileName, (w->dir / c.file).string());
    const std::string bytes = fwtest::readFile(w->dir / c.file);
    ASSERT_GT(bytes.size(), c.at + c.signature.size());
    EXPECT_EQ(bytes.substr(c.at, c.signature.size()), c.signature);
  }
  EXPECT_FALSE(std::filesystem::exists(w->dir / "g"));
  // The next dialog offers the type last saved.
  w->host.answers = {std::nullopt};
  w->form->SaveGraphAsClick();
  EXPECT_EQ(w->host.requests.back().FilterIndex, 3);
  EXPECT_EQ(w->host.requests.back().DefaultExt, "jpg");
}

// A window whose picture is pixels only offers BMP and JPEG; the name's extension decides,
// a name without one takes the type chosen, and a metafile name is refused with the offer
// to choose again (Yes: the dialog again; No: nothing).
TEST(GraphOutput, BitmapOnlyChoiceFollowsTheNameOrRefusesAMetafile) {
  struct Case {
    const char* name;
    std::vector<std::optional<std::string>> typed;
    std::vector<int> types;  // the filter index chosen in each dialog
    std::vector<bool> yesNo;
    std::optional<std::string> file;
    int kind;
    std::size_t asked;  // refusals shown
  };
  const Case cases[] = {
      {"jpeg name under the bitmap type", {"/d/p.JPG"}, {0}, {}, "/d/p.JPG", 4, 0},
      {"bitmap name under the jpeg type", {"/d/p.bmp"}, {1}, {}, "/d/p.bmp", 3, 0},
      {"no extension takes the type", {"/d/p"}, {1}, {}, "/d/p.jpg", 4, 0},
      {"emf refused, chosen again", {"/d/p.emf", "/d/q.bmp"}, {0, 0}, {true}, "/d/q.bmp", 3, 1},
      {"wmf refused, given up", {"/d/p.wmf"}, {0}, {false}, std::nullopt, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.answers = c.typed;
    host.chosenTypes = c.types;
    host.yesNo = c.yesNo;
    const std::optional<PictureFile> got = ChooseGraphPictureFile(
        host, 4, "/d/last.jpg", kSaveGraphHelpContext, PictureKinds::Bitmaps);
    ASSERT_EQ(got.has_value(), c.file.has_value());
    if (got) {
      EXPECT_EQ(got->file, *c.file);
      EXPECT_EQ(got->kind, c.kind);
    }
    ASSERT_EQ(host.questions.size(), c.asked);
    if (c.asked) {
      EXPECT_EQ(host.questions[0],
                std::string(*c.typed[0]) +
                    "\rThis graph can be saved only as a bitmap (*.bmp) or a JPEG (*.jpg) "
                    "file.\rDo you wish to select another file?");
    }
    ASSERT_FALSE(host.requests.empty());
    EXPECT_EQ(host.requests[0].Filter, "Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg");
    EXPECT_EQ(host.requests[0].FilterIndex, 1);  // JPEG, as last saved
    EXPECT_EQ(host.requests[0].DefaultExt, "jpg");
  }
}

TEST(GraphOutput, ReservedNamesAskAgainAndANewPlotAsksForItsName) {
  {
    auto w = scatterWindow();
    w->host.answers = {(w->dir / "RESULT.TXT").string(), std::nullopt};
    w->form->SaveGraphAsClick();
    EXPECT_EQ(w->host.reservedAsked.size(), 1u);
    EXPECT_EQ(w->host.requests.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(w->dir / "RESULT.TXT"));
    w->host.answers = {(w->dir / "first.emf").string()};
    w->form->SaveGraphAsClick();
    w->form->FileClick();
    EXPECT_TRUE(w->child<QAction>("SaveGraph1")->isEnabled());
  }
  // A new plot: "Save Graph" is off and asks for the name again.
  auto w = scatterWindow();
  EXPECT_TRUE(w->form->Output().SaveFileName.empty());
  w->form->FileClick();
  EXPECT_FALSE(w->child<QAction>("SaveGraph1")->isEnabled());
  w->host.answers = {(w->dir / "second.bmp").string()};
  w->form->SaveGraphClick();
  EXPECT_EQ(w->host.requests.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(w->dir / "second.bmp"));
}

TEST(GraphOutput, UnwritableFileShowsTheErrorAndResetsTheFlags) {
  auto w = scatterWindow();
  w->host.answers = {(w->dir / "no-folder" / "g.bmp").string()};
  w->form->SaveGraphAsClick();
  ASSERT_EQ(w->host.errors.size(), 1u);
  EXPECT_NE(w->host.errors[0].find("g.bmp"), std::string::npos);
  EXPECT_FALSE(w->form->Output().Exporting);
  EXPECT_TRUE(w->form->updatesEnabled());
}

TEST(GraphOutput, CopyPutsAMetafileAtFullSizeAndABitmapAtTheResolution) {
  auto w = scatterWindow();
  w->host.output.ResolutionScale = 300;
  const int gw = w->form->GetGraphWidth() + 12, gh = w->form->Layout().GraphHeight + 12;
  w->form->EditClick();
  EXPECT_EQ(w->child<QAction>("Copy1")->text(), QStringLiteral("Copy As &Metafile: 300%"));
  EXPECT_EQ(w->child<QAction>("CopyAsBitmap1")->text(), QStringLiteral("Copy as &Bitmap:   300%"));
  w->form->Copy2ClipboardClick(0);
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->hasFormat(QStringLiteral("image/x-emf")));
  const QByteArray emf = m->data(QStringLiteral("image/x-emf"));
  ASSERT_GT(emf.size(), 108);
  // The metafile's bounds: w x h device pixels, whatever the resolution.
  const auto* b = reinterpret_cast<const unsigned char*>(emf.constData());
  EXPECT_EQ(b[16] | (b[17] << 8), gw - 1);
  EXPECT_EQ(b[20] | (b[21] << 8), gh - 1);
  EXPECT_EQ(qvariant_cast<QImage>(m->imageData()).size(), QSize(gw, gh));
  w->form->Copy2ClipboardClick(1);
  const QImage bitmap = QGuiApplication::clipboard()->image();
  EXPECT_EQ(bitmap.size(), QSize(gw * 3, gh * 3));
  EXPECT_TRUE(colourBox(bitmap, kRowBlue).has_value());
}

TEST(GraphOutput, PrintToPdfCentresTheGraphAtTheScreensAspect) {
  if (!haveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  auto w = scatterWindow();
  EXPECT_FALSE(w->child<QToolButton>("PrintSpeedButton")->isEnabled());  // no printer
  w->host.printer = true;
  w->form->ScatterPlotSpeedButtonClick();
  w->form->A1vs2SpeedButtonClick();
  EXPECT_TRUE(w->child<QToolButton>("PrintSpeedButton")->isEnabled());
  w->host.pdf = w->dir / "graph.pdf";
  w->form->PrintClick();
  ASSERT_EQ(w->host.printDialogs.size(), 1u);
  EXPECT_EQ(w->host.printDialogs[0], std::pair(false, 4510));
  ASSERT_TRUE(std::filesystem::exists(w->host.pdf));
  EXPECT_FALSE(w->form->Output().Printing);
  const std::string png = (w->dir / "page").string();
  ASSERT_EQ(
      std::system(("pdftoppm -r 60 -png -singlefile " + w->host.pdf.string() + " " + png).c_str()),
      0);
  const QImage page(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page.isNull());
  savePng(page, "graph2d_print.png");
  // The gray background keeps the screen's proportions (one scale for both axes): it
  // covers 60 % of the page in the direction that fills first, and is centred.
  const std::optional<Rect> bg = colourBox(page, BackgroundColor(GraphBackground::Gray));
  ASSERT_TRUE(bg);
  const double W = page.width(), H = page.height();
  const double bw = bg->right - bg->left + 1, bh = bg->bottom - bg->top + 1;
  const double screenAspect =
      static_cast<double>(w->form->GetGraphWidth() + 12) / (w->form->Layout().GraphHeight + 12);
  EXPECT_NEAR(bw / bh, screenAspect, 0.03);
  EXPECT_NEAR(std::max(bw / W, bh / H), 0.6, 0.01);
  EXPECT_LE(std::min(bw / W, bh / H), 0.61);
  EXPECT_NEAR((bg->left + bw / 2) / W, 0.5, 0.01);
  EXPECT_NEAR((bg->top + bh / 2) / H, 0.5, 0.01);
  // The row points in their colour, inside the graph.
  const std::optional<Rect> rows = colourBox(page, kRowBlue);
  ASSERT_TRUE(rows);
  EXPECT_GT(rows->left, bg->left);
  EXPECT_LT(rows->bottom, bg->bottom);
}

TEST(GraphOutput, ResolutionBoxesFollowEachOtherAndPageSetupStoresOnOk) {
  auto w = scatterWindow();
  const int ppi = w->form->ScatterPlot()->logicalDpiY();
  w->host.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TResolutionForm&>(d);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Resolution For Save And Copy"));
    EXPECT_EQ(f.DPISpinEdit->minimum(), ppi);
    EXPECT_EQ(f.DPISpinEdit->maximum(), 4 * ppi);
    EXPECT_FALSE(f.OneToOneButton->isEnabled());  // at 100 %
    f.DPISpinEdit->setValue(3 * ppi);
    EXPECT_EQ(f.PercentSpinEdit->value(), 300);
    EXPECT_TRUE(f.OneToOneButton->isEnabled());
    f.PercentSpinEdit->setValue(150);  // 150 div 100 = 1: the screen's resolution
    EXPECT_EQ(f.DPISpinEdit->value(), ppi);
    f.OneToOneButton->click();
    EXPECT_EQ(f.PercentSpinEdit->value(), 100);
    f.PercentSpinEdit->setValue(200);
    return int(QDialog::Accepted);
  };
  w->form->ResolutionClick();
  EXPECT_EQ(w->host.output.ResolutionScale, 200);
  w->form->FileClick();
  EXPECT_EQ(w->child<QAction>("Resolution1")->text(), QStringLiteral("&Resolution: 200%"));
  w->host.dialogScript = [](QDialog& d) {
    dynamic_cast<TResolutionForm&>(d).PercentSpinEdit->setValue(400);
    return int(QDialog::Rejected);
  };
  w->form->ResolutionClick();
  EXPECT_EQ(w->host.output.ResolutionScale, 200);  // Cancel keeps it

  w->host.dialogScript = [](QDialog& d) {
    auto& f = dynamic_cast<TPageSetupForm&>(d);
    EXPECT_EQ(f.PrintScaleSpinEdit->value(), 60);
    EXPECT_EQ(f.PrintScaleSpinEdit->maximum(), 1000);
    f.PrintScaleSpinEdit->setValue(85);
    f.TopMarginScaleSpinEdit->setValue(0);
    f.LeftMarginScaleSpinEdit->setValue(100);
    return int(QDialog::Accepted);
  };
  w->form->PageSetupClick();
  EXPECT_EQ(w->host.output.PrintScale, 85);
  EXPECT_EQ(w->host.output.TopMarginScale, 0);
  EXPECT_EQ(w->host.output.LeftMarginScale, 100);
  EXPECT_EQ(w->host.output.ResolutionScale, 200);
}

}  // namespace
}  // namespace fw::graph
