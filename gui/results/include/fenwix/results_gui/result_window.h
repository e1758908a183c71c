// The frame of the result windows: the File, Edit, Options and Help menus, the caption,
// opening and saving the window's data file through the program, and the picture
// output (Save Graph, Save Graph As, Copy, Print, Page Setup, Resolution). Each window
// draws its whole picture with one PaintAndDraw(canvas, blackAndWhite), which the
// screen, the printer, the clipboard and the picture files all call. The labels a window
// lists (titles, legends, point labels) are moved with the left button once the mouse has
// left the system's drag distance (Ctrl keeps the first movement's direction) and edited
// in place by a double click; Enter or leaving the edit keeps the text, Esc drops it. Moves
// and texts last until the data file is read again, or until the window makes those labels
// anew. Esc while the data file is read stops the reading at its next poll (AbortRequested).
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/graph_hosts.h"
#include "fenwix/graph/label_drag.h"
#include "fenwix/graph/picture_source.h"
#include "fenwix/model/window_sections.h"
#include "fenwix/resultcore/group_coding.h"
#include "fenwix/resultcore/screen_labels.h"

class QAction;
class QLineEdit;
class QMouseEvent;
class QMenu;
class QMenuBar;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace fw::results_gui {

class PaintBoxHint;

// What a result window needs of the program: the graph windows' services, the
// preference records, and the data file with its history.
class ResultWindowHost {
 public:
  virtual ~ResultWindowHost() = default;
  virtual graph::GraphWindowHost& Services() = 0;
  virtual model::AllGraphOptions& ResultOptions() = 0;
  // The window's data file of a history kind (7 species-area curves).
  virtual std::string DataFile(int kind) const = 0;
  // The open dialog of that kind; the file chosen becomes the data file and enters
  // the history. False when cancelled.
  virtual bool AskDataFile(int kind) = 0;
  // The file becomes the data file (or keeps it) and enters the history at the top.
  virtual void SetDataFile(int kind, const std::string& path) = 0;
  virtual void AddToHistory(int kind, const std::string& path) = 0;
  virtual bool CopyFile(const std::string& source, const std::string& target) = 0;
};

// A button of a result window's toolbar `bar` (added to the bar's layout): its object
// name, text and hint, and whether it stays down when pressed.
QToolButton* AddToolButton(QWidget* bar, const char* name, const char* text, const char* hint,
                           bool checkable);

// What differs between the windows of the family.
struct ResultWindowSpec {
  const char* className;
  const char* captionHead;  // "Species-area Curves" ... " - " + the data file's name
  int historyKind;          // below 0: a window without a data file, captioned by its head
  const char* saveTitle;    // "Save Species-area Curves As"
  const char* saveFilter;   // "Species-area Curves file (*.spa)|*.spa"
  const char* saveExt;
  int preferencesHelp;
};

class TResultWindow : public QWidget, private graph::PictureSource {
 public:
  TResultWindow(ResultWindowHost& host, const ResultWindowSpec& spec, QWidget* parent = nullptr);
  ~TResultWindow() override;

  // The whole picture on a canvas in the paint box's pixels.
  virtual void PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) = 0;

  // ---- The commands of the menus.
  void OpenGraphClick();
  virtual void SaveFileAsClick();
  void SaveGraphClick();
  void SaveGraphAsClick();
  void CopyAsGraphicClick(int tag);  // 0 metafile, 1 bitmap
  virtual void PrintClick();
  void PrintSetupClick();
  void PageSetupClick();
  void ResolutionClick();
  void Exit1Click() { close(); }
  virtual void PreferencesClick() = 0;

  // Picture output without dialogs.
  void SaveGraphTo(const std::string& file, int kind);  // 1 EMF, 2 WMF, 3 BMP, 4 JPEG
  void PrintGraph(QPrinter& printer);
  std::vector<std::uint8_t> RenderMetafile(bool enhanced, int resolutionScale, bool bw);
  QImage RenderImage(int resolutionScale, bool bw);

  const std::string& GraphFileName() const { return graphFileName_; }
  int GraphFileKind() const { return graphFileKind_; }
  QWidget* PaintBox() const { return paintBox_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  QAction* Action(const char* objectName) const;
  bool Loaded() const { return loaded_; }
  virtual void SetCaption();
  // The help context that F1 in the window asks for: its own page (window_help.h), or the
  // list of topics for a window without one.
  virtual int WindowHelpContext() const;
  // The user's moves and texts of the labels; a label being dragged, and the edit open on one.
  const resultcore::LabelEdits& LabelChanges() const { return labelEdits_; }
  bool Dragging() const { return drag_.Dragging(); }
  QLineEdit* LabelEditor() const { return labelEditor_; }
  // The paint box's hint: its text, whether it shows, and its timings.
  const PaintBoxHint& Hints() const { return *hints_; }

  // ---- Group coding of the row items by a categorical column of the second matrix
  // (the windows with a "Grou&ps" menu).
  // "Select Grouping Variable": the choice of column, then the coding and layout anew.
  void SelectGroupClick();
  bool GroupingAllowed() const { return groupingAllowed_; }
  QMenu* GroupsMenu() const { return groups_; }

 protected:
  // The help page of this window's "Save Graph As" dialog, when it has one of its own.
  void SetSaveGraphHelp(int context) { saveGraphHelp_ = context; }
  // The window's reader and layout; the reader shows its own messages.
  virtual bool ReadData(const std::string& file) = 0;
  virtual void LayoutPicture(int width, int height) = 0;
  virtual bool SaveBW() const = 0;
  virtual bool CopyBW() const = 0;
  virtual bool PrintBW() const = 0;
  virtual graph::GraphBackground Background() const = 0;
  // The part of the paint box that the picture files, the clipboard and the printer
  // receive, in the paint box's pixels; the whole paint box unless a window says otherwise.
  virtual graph::Rect PictureRect() const;
  // The printed picture keeps its shape: one scale on both axes (the smaller).
  virtual bool IsotropicPicture() const { return false; }
  // Save Data For Graph As: the data file put under the chosen name. By default a copy
  // of the file read; false when it could not be written (the window keeps its file).
  virtual bool SaveDataFile(const std::string& target);
  // Drawn over the picture on the screen only (pointer marks that no picture carries).
  virtual void PaintScreenOverlay(graph::Canvas&) {}
  // The labels the user may move and edit, where they are drawn now; the window's layout
  // applies LabelChanges() to them.
  virtual std::vector<resultcore::ScreenLabel> ScreenLabels() const { return {}; }
  // The font label `id` is drawn in, which its in-place editor takes; none: the editor's own.
  virtual std::optional<graph::Font> LabelFont(int) const { return std::nullopt; }
  // A label was dragged further: the picture is laid out again with the move. A window
  // whose layout draws something afresh (the scatterplot matrix's jitter) places only
  // its labels again.
  virtual void LabelMoved() { Relayout(); }
  // Drops the typed texts of the labels from `firstId` on, when the window makes them anew.
  void ForgetLabelTexts(int firstId) { labelEdits_.ForgetTexts(firstId); }
  void ForgetLabelText(int id) { labelEdits_.ForgetText(id); }
  // Puts the labels from `firstId` on back where the layout places them.
  void ForgetLabelMoves(int firstId) { labelEdits_.ForgetMoves(firstId); }
  // A label lies at `at` (paint-box pixels): the button pressed there takes that label,
  // not what is drawn under it.
  bool LabelUnder(graph::Point at) const;
  PaintBoxHint& MutableHints() { return *hints_; }
  int ScreenPixelsPerInch() const;
  // Adds "Grou&ps" with "&Select Grouping Variable" after "&Edit" under the given object
  // names; `opening` runs first each time the menu opens.
  void AddGroupsMenu(const char* menuName, const char* itemName,
                     std::function<void()> opening = {});
  // After a reading: the second matrix must hold the row items, by name and in order
  // (else a message and no coding); then the grouping variables and the coding anew.
  void SetUpGrouping(const text::SheetTexts& rowNames);
  // The coding for the chosen grouping variable, given to the picture by SetGroupCoding;
  // none when coding is off, not allowed or the column has too many categories.
  void MakeDendrogramColorList();
  virtual void SetGroupCoding(std::optional<resultcore::GroupCoding>) {}
  // On closing: the grouping lists, the coding and the matrix cache are freed.
  void FreeGrouping();
  // The picture goes to the printer: frames and ticks are drawn one pixel thicker.
  bool Printing() const { return printing_; }

  void Relayout();
  void ReadAndShow();
  // The picture is as high as the window's layout makes it and scrolls vertically:
  // the paint box moves into a scroll area and LayoutPicture gets the visible width.
  void ScrollVertically();
  QScrollArea* Scroller() const { return scroll_; }
  // The paint box's height (the picture's) after a layout in a scroll area.
  void SetPictureHeight(int height);
  void SetPrinting(bool on) { printing_ = on; }
  graph::Color OutputBackground(bool bw) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Polled by the readers before every 50th line: lets the window system run, so that Esc
  // reaches the window, and true once Esc asked the reading to stop.
  bool AbortRequested();

  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  ResultWindowHost& host_;
  graph::GraphWindowHost& services_;
  const ResultWindowSpec spec_;

  // The save dialog until a name that is not a working file is chosen; none when cancelled.

 private:
  void MenuUpdate();
  // The picture that Save, Copy and Print put out: PictureRect() of the paint box.
  graph::PictureFrame OutputFrame(int resolutionScale) const override;
  graph::PrintedPicture PrintedArea() const override;
  void PaintPicture(graph::Canvas& canvas, bool bw) override { PaintAndDraw(canvas, bw); }
  int PicturePixelsPerInch() const override { return ScreenPixelsPerInch(); }
  void OutputBegins(bool printing) override { printing_ = printing; }
  void OutputEnds() override { printing_ = false; }
  void PaintScreen(QPainter& painter);
  void PaintBoxMouse(QMouseEvent& event);
  void BeginLabelEdit(const resultcore::ScreenLabel& label);
  void EndLabelEdit(bool keep);
  friend class PaintBoxWidget;
  friend class LabelEditorWidget;

  QMenuBar* menuBar_ = nullptr;
  QWidget* paintBox_ = nullptr;
  PaintBoxHint* hints_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::string graphFileName_;
  int graphFileKind_ = 1;
  int saveGraphHelp_ = 0;  // 0: the page of the graph windows
  bool loaded_ = false;
  bool printing_ = false;
  bool reading_ = false;
  bool abortFlag_ = false;
  resultcore::LabelEdits labelEdits_;
  graph::DragTracker drag_;
  std::optional<int> dragId_;  // what the button went down on
  QLineEdit* labelEditor_ = nullptr;
  int editedId_ = 0;
  QMenu* groups_ = nullptr;
  QAction* selectGroup_ = nullptr;
  bool groupingAllowed_ = false;
  int selectedVariable_ = 0;
  int groupItems_ = 0;
};

}  // namespace fw::results_gui
