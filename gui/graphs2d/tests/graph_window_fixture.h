// The 2-D ordination graph window on the offscreen platform, as the window tests
// drive it: the scripted host, graph score files in a temporary folder, and pixels of
// the rendered client area.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QImage>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <charconv>
#include <filesystem>
#include <functional>

#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/output_dialogs.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/scatter_draw.h"
#include "fenwix/model/wksheet.h"
#include "fw_sheets.h"
#include "fw_test.h"
#include "graph_host_fake.h"

namespace fw::graph {
namespace {

struct Window {
  fwtest::TempDir dir;
  FakeHost host;
  FakeMatrices matrices;
  GraphKit& kit = host.BindMatrices(&matrices);
  std::unique_ptr<TGraphMainForm> form;
  Window(const std::string& rows, const std::optional<std::string>& cols) {
    app();
    fwtest::writeFile(dir / "GRAPHROW.GPH", rows);
    host.rowFile = (dir / "GRAPHROW.GPH").string();
    if (cols) {
      fwtest::writeFile(dir / "GRAPHCOL.GPH", *cols);
      host.colFile = (dir / "GRAPHCOL.GPH").string();
    }
    model::TGraphOptions& o = host.section.GraphOptions;
    o.TickMarks = o.TickLabels = true;
    o.GraphColor = 1;       // gray, so that the background is told from an empty image
    o.ColorSymbolsCol = 0;  // red columns beside blue rows
    form = std::make_unique<TGraphMainForm>(host);
  }
  void show() {
    form->show();
    QApplication::processEvents();
  }
  template <class T>
  T* child(const char* name) {
    return form->findChild<T*>(QString::fromLatin1(name));
  }
  QImage client() { return child<QWidget>("ClientArea")->grab().toImage(); }
  // Everything a walk through the window's commands needs on hand: a second matrix of four
  // rows beside the main one, a printer and the working folder; each dialog goes to
  // `dialogScript`.
  void OfferEveryCommand(std::function<int(QDialog&)> dialogScript) {
    host.second = true;
    host.secondRows = 4;
    host.secondFile = (dir / "env.wk1").string();
    host.printer = true;
    host.folder = (dir / "").string();
    host.section.AxisScaling = 0;
    matrices.set(MatrixWhich::Main, {"sp1", "sp2"}, "QQ", {{1, 0}, {2, 1}, {0, 3}, {4, 2}});
    matrices.set(MatrixWhich::Second, {"elev", "site"}, "QC", {{1, 1}, {3, 2}, {2, 1}, {5, 2}});
    host.dialogScript = std::move(dialogScript);
  }
};

const std::string kRows = header("NMS of gradients", 4) + pointLine("S1", {1.0, 2.0, -1.0}) +
                          pointLine("S2", {-1.0, 0.5, 0.0}) + pointLine("S3", {0.5, -1.5, 2.0}) +
                          pointLine("S4", {-0.5, -1.0, 3.0});
const std::string kCols = header("species", 2) + pointLine("sp1", {0.25, 0.0, 1.0}) +
                          pointLine("sp2", {-0.75, 1.0, -1.0});

// The apex and the middle of the base of each row's triangle (symbol 3: shape 0, size 3,
// half extent 4) in the row colour, at the pixel the layout maps the point to.
inline void expectRowSymbols(const QImage& img, const TGraphMainForm& f) {
  const ScatterLayout& L = f.Layout();
  const Color blue = PaletteColor(4, false, GraphBackground::Gray);
  const int h = f.Ordination().ShownAxes[0], v = f.Ordination().ShownAxes[1];
  for (const GraphPoint& p : f.Ordination().RowPoints) {
    const Point at = PlotPixel(L, p.Coord[h], p.Coord[v]);
    const int x = L.Bounds.left + at.x, y = L.Bounds.top + at.y;
    EXPECT_EQ(pixel(img, x, y - 4), blue) << p.Name.bytes() << " apex at " << x << "," << y - 4;
    EXPECT_EQ(pixel(img, x, y + 4), blue) << p.Name.bytes() << " base at " << x << "," << y + 4;
  }
}

inline void savePng(const QImage& img, const char* name) {
  const std::filesystem::path dir = fwtest::programDir().parent_path() / "artifacts";
  std::filesystem::create_directories(dir);
  img.save(QString::fromStdString((dir / name).string()));
}

}  // namespace
}  // namespace fw::graph
