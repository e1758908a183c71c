// The frame shared by the windows of curves read from one result file, the species-area
// curves and the NMS scree plot: the display-free view that lays the picture out and
// draws it, the window's options and fonts among the preference records, and the
// preferences page shown last.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "fenwix/kit/qt_canvas.h"
#include "fenwix/model/window_sections.h"
#include "fenwix/results_gui/result_window.h"

namespace fw::results_gui {

// Where a curves window keeps its options and its four fonts in the preference records.
template <class OptionsT>
struct CurvesRecords {
  OptionsT model::AllGraphOptions::*options;
  std::array<model::TGraphFont, 4> model::AllGraphOptions::*fonts;
};

template <class ViewT, class OptionsT>
class TCurvesWindow : public TResultWindow {
 public:
  void PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) override {
    view_.PaintAndDraw(canvas, blackAndWhite, Printing());
  }

  // Read-only view for tests.
  const ViewT& View() const { return view_; }
  // The preferences page shown last (0 Format, 1 Styles, 2 Fonts), kept while the program runs.
  int PreferencesPage() const { return page_; }

 protected:
  TCurvesWindow(ResultWindowHost& host, const ResultWindowSpec& spec, const char* title,
                CurvesRecords<OptionsT> records, QWidget* parent)
      : TResultWindow(host, spec, parent), records_(records) {
    setWindowTitle(QString::fromLatin1(title));
  }

  const OptionsT& Options() const { return host_.ResultOptions().*records_.options; }
  const std::array<model::TGraphFont, 4>& Fonts() const {
    return host_.ResultOptions().*records_.fonts;
  }

  void LayoutPicture(int width, int height) override {
    const model::AllGraphOptions& o = host_.ResultOptions();
    view_.Layout(width, height,
                 {&(o.*records_.options), &(o.*records_.fonts), &measurer_, ScreenPixelsPerInch(),
                  &LabelChanges()});
  }
  bool SaveBW() const override { return Options().SaveBW; }
  bool CopyBW() const override { return Options().CopyBW; }
  bool PrintBW() const override { return Options().PrintBW; }
  graph::GraphBackground Background() const override {
    const int c = Options().GraphColor;
    return static_cast<graph::GraphBackground>(c >= 0 && c <= 3 ? c : 0);
  }
  std::vector<resultcore::ScreenLabel> ScreenLabels() const override {
    return view_.ScreenLabels();
  }

  // Runs the window's preferences dialog; the page shown last is kept, and on OK the
  // dialog's options and fonts (true).
  template <class Form>
  bool RunPreferences(Form& form) {
    const int result = services_.RunDialog(form);
    page_ = form.Page();
    if (result != QDialog::Accepted) return false;
    model::AllGraphOptions& o = host_.ResultOptions();
    o.*records_.options = form.Options();
    o.*records_.fonts = form.Fonts();
    return true;
  }

  ViewT view_;

 private:
  CurvesRecords<OptionsT> records_;
  graph::QtTextMeasurer measurer_;
  int page_ = 0;
};

}  // namespace fw::results_gui
