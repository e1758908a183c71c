/*
 * Turns a graph window's picture into a saved file, clipboard contents or a printed page, and
 * edits the settings these outputs use. PictureOutput asks its PictureSource for a frame or a
 * printed area, fills the background and lets the source paint onto a bitmap, metafile or printer
 * canvas, so one painting routine serves all targets. Save, Copy and Print draw inside an
 * OutputScope and read the scales that the two dialogs store through the host. File names are
 * chosen separately, by a loop that yields a name with a kind number from 1 to 4, the numbering
 * Save switches on.
 */
#include "fenwix/graph/picture_output.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QWidget>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/isotropic.h"
#include "fenwix/graph/output_dialogs.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/graphout/image_files.h"
#include "fenwix/graphout/metafile.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/model/paths.h"

namespace fw::graph {

namespace {
// The clipboard format of an enhanced metafile.
constexpr const char* kEmfMime = "image/x-emf";

// The busy cursor and the window's output flags for the span of one output; both are
// reset on every exit.
class OutputScope {
 public:
  OutputScope(ResultWindowHost& host, PictureSource& source, bool printing)
      : host_(host), source_(source) {
    host_.WorkingMsg(true);
    source_.OutputBegins(printing);
  }
  ~OutputScope() {
    // Undone in the reverse order of the constructor.
    source_.OutputEnds();
    host_.WorkingMsg(false);
  }
  // A copy would end the same output a second time from its own destructor.
  OutputScope(const OutputScope&) = delete;
  OutputScope& operator=(const OutputScope&) = delete;

 private:
  ResultWindowHost& host_;
  PictureSource& source_;
};

}  // namespace

std::optional<PictureFile> ChooseGraphPictureFile(ResultWindowHost& host, int offered,
                                                  const std::string& last, int helpContext,
                                                  PictureKinds kinds) {
  const bool bitmaps = kinds == PictureKinds::Bitmaps;
  // The kind of the dialog's first filter: its filter indices count from there.
  const int firstKind = bitmaps ? 3 : 1;
  // A kind the dialog does not list becomes its first one: 2 offered to a bitmap dialog turns into
  // 3.
  if (offered < firstKind || offered > 4) offered = firstKind;
  OptionFileRequest r;
  r.Save = true;
  r.Title = "Save Graph As";
  r.Filter = bitmaps ? kSaveBitmapFilter : kSaveGraphFilter;
  r.DefaultExt = kSaveGraphExtensions[offered - 1];
  // The filter index counts from zero within this dialog, while the extension table above always
  // counts from kind 1. Kind 4 in a bitmap dialog is filter 1 but extension entry 3.
  r.FilterIndex = offered - firstKind;
  const std::filesystem::path lastPath(last);
  r.FileName = lastPath.stem().string();
  r.Folder = lastPath.parent_path().string();
  r.HelpContext = helpContext;
  GuardInDialog(host, r);
  // Each continue reopens the dialog with the same request; leaving the loop means either an
  // accepted name or nothing chosen.
  for (;;) {
    const std::optional<TypedFileChoice> choice = host.ChooseTypedFile(r);
    if (!choice || choice->File.empty()) return std::nullopt;
    PictureFile out{choice->File, PictureKindOfFile(choice->File)};
    const SaveNameAnswer typed = CheckSaveName(host, out.file);
    if (typed == SaveNameAnswer::ChooseAgain) continue;
    if (typed == SaveNameAnswer::Cancel) return std::nullopt;
    // A recognised metafile name cannot be used where only bitmaps are allowed. Yes goes back to
    // the dialog, No gives up.
    if (out.kind != 0 && out.kind < firstKind) {
      if (host.Ask(Question::WarningYesNo, out.file + kBitmapsOnlyMessage)) continue;
      return std::nullopt;
    }
    if (out.kind == 0) {
      // The dialog asked about the name as typed; the name written gets the type's
      // extension, and an existing file of that name is asked about and guarded too.
      const int chosen = choice->FilterIndex + firstKind;
      // Filter 1 of a bitmap dialog gives 1 + 3 = kind 4. An index outside the listed kinds falls
      // back to the offered one.
      out.kind = chosen >= firstKind && chosen <= 4 ? chosen : offered;
      out.file += std::string(".") + kSaveGraphExtensions[out.kind - 1];
      const SaveNameAnswer written = CheckSaveName(host, out.file);
      if (written == SaveNameAnswer::ChooseAgain) continue;
      if (written == SaveNameAnswer::Cancel) return std::nullopt;
      std::error_code ec;
      // With the error code, a failed lookup counts as "does not exist" instead of throwing.
      if (std::filesystem::exists(out.file, ec) &&
          !host.Ask(Question::WarningYesNo, ReplaceQuestion(out.file)))
        continue;
    }
    return out;
  }
}

// Returns 0 for an unknown or absent extension, which the chooser takes as a cue to append one.
// Case is ignored, so ".JPEG" is 4.
int PictureKindOfFile(const std::string& file) {
  std::string ext = std::filesystem::path(file).extension().string();
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".emf") return 1;
  if (ext == ".wmf") return 2;
  if (ext == ".bmp") return 3;
  if (ext == ".jpg" || ext == ".jpeg") return 4;
  return 0;
}

// A null emf puts the bitmap alone on the clipboard. The byte array copies the metafile, so the
// caller's vector may go afterwards, and the clipboard takes ownership of the mime object.
void PutPictureOnClipboard(const std::vector<std::uint8_t>* emf, const QImage& image) {
  auto* mime = new QMimeData;
  if (emf)
    mime->setData(QString::fromLatin1(kEmfMime),
                  QByteArray(reinterpret_cast<const char*>(emf->data()),
                             static_cast<qsizetype>(emf->size())));
  mime->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(mime);
}

// The margin scales share out the space the picture leaves free: 0 puts it at the left or top
// edge, 50 in the middle, 100 at the far edge. With horz 1000, PrintScale 80 and LeftMarginScale
// 50 the width is 800 and the origin 200 * 50 / 100 = 100. Above 100 percent the free space is
// negative and the picture overhangs the page.
PagePlacement PlaceOnPage(int horz, int vert, const GraphOutputSettings& s) {
  const int vw = horz * s.PrintScale / 100, vh = vert * s.PrintScale / 100;
  return {{(horz - vw) * s.LeftMarginScale / 100, (vert - vh) * s.TopMarginScale / 100}, {vw, vh}};
}

QString ResolutionSuffix(int resolutionScale) {
  return QStringLiteral(" %1%").arg(resolutionScale);
}

// The whole output is filled first; then the window's pixels are mapped onto it and painted.
QImage PictureOutput::Image(int resolutionScale, bool bw) {
  const PictureFrame frame = source_.OutputFrame(resolutionScale);
  // At least one pixel each way, since a QPainter cannot start on an empty image.
  QImage image(std::max(1, frame.size.cx), std::max(1, frame.size.cy), QImage::Format_RGB32);
  QPainter painter(&image);
  QtCanvas canvas(painter, source_.PicturePixelsPerInch());
  canvas.fillRect({0, 0, frame.size.cx, frame.size.cy}, source_.OutputBackground(bw));
  canvas.setMapping(frame.mapping);
  source_.PaintPicture(canvas, bw);
  return image;
}

std::vector<std::uint8_t> PictureOutput::Metafile(bool enhanced, int resolutionScale, bool bw) {
  const PictureFrame frame = source_.OutputFrame(resolutionScale);
  QtTextMeasurer measurer;
  // The canvas records drawing calls instead of pixels, so text sizes come from a separate
  // measurer.
  MetafileCanvas canvas(enhanced ? MetafileKind::Emf : MetafileKind::Wmf, frame.size.cx,
                        frame.size.cy, measurer, source_.PicturePixelsPerInch(), "Fenwix",
                        text::toUtf8(host_.RunDescription()));
  canvas.fillRect({0, 0, frame.size.cx, frame.size.cy}, source_.OutputBackground(bw));
  canvas.setMapping(frame.mapping);
  source_.PaintPicture(canvas, bw);
  return canvas.bytes();
}

void PictureOutput::Save(const std::string& file, int kind, bool bw) {
  // The scale is a percentage; for bitmaps R / 100 is a whole factor, so 200 at 96 pixels per inch
  // is written as 192.
  const int R = host_.OutputSettings().ResolutionScale;
  OutputScope scope(host_, source_, false);
  window_.setUpdatesEnabled(false);
  try {
    switch (kind) {
      case 1:
      case 2:
        WriteBytes(file, Metafile(kind == 1, R, bw));
        break;
      case 3:
      case 4: {
        const RgbImage image = fromQImage(Image(R, bw));
        const int ppi = source_.PicturePixelsPerInch();
        if (kind == 3)
          SaveBmp(image, file, R / 100 * ppi);
        else
          SaveGraphAsJpeg(image, file, R, ppi);
        break;
      }
      default:
        break;
    }
  } catch (const std::exception& e) {
    // Updates come back on before the message, so the window can repaint behind it; the catch also
    // keeps a failed write from leaving it frozen.
    window_.setUpdatesEnabled(true);
    host_.ShowError(e.what());
    return;
  }
  window_.setUpdatesEnabled(true);
}

void PictureOutput::Copy(bool metafile, bool bw) {
  OutputScope scope(host_, source_, false);
  if (metafile) {
    // With a metafile, both forms are made at 100 percent; the stored resolution counts only for a
    // copy of the bitmap alone.
    const std::vector<std::uint8_t> emf = Metafile(true, 100, bw);
    PutPictureOnClipboard(&emf, Image(100, bw));
    return;
  }
  window_.setUpdatesEnabled(false);
  const QImage image = Image(host_.OutputSettings().ResolutionScale, bw);
  window_.setUpdatesEnabled(true);
  PutPictureOnClipboard(nullptr, image);
}

void PictureOutput::Print(QPrinter& printer, bool bw) {
  const GraphOutputSettings out = host_.OutputSettings();
  const PrintedPicture printed = source_.PrintedArea();
  const Size area{printed.Area.width(), printed.Area.height()};
  // Set before the painter begins, since that starts the print job.
  printer.setDocName(QStringLiteral("Fenwix"));
  OutputScope scope(host_, source_, true);
  QPainter painter;
  if (!painter.begin(&printer)) {
    host_.ShowError("The printer could not be started");
    return;
  }
  const int pw = painter.device()->width(), ph = painter.device()->height();
  Mapping mapping;
  if (printed.Isotropic) {
    mapping =
        IsotropicPageMapping(area, pw, ph, out.PrintScale, out.LeftMarginScale, out.TopMarginScale);
  } else {
    const PagePlacement page = PlaceOnPage(pw, ph, out);
    mapping = {{0, 0}, area, page.origin, page.extent};
  }
  // Both branches supply extents and page position only; the picture's own corner is put in here,
  // so an area that does not start at 0,0 still lands at the page origin.
  mapping.windowOrg = {printed.Area.left, printed.Area.top};
  QtCanvas canvas(painter, source_.PicturePixelsPerInch());
  canvas.setMapping(mapping);
  // The fill comes after the mapping because Background is in picture coordinates, unlike the
  // pixel rectangle filled in Image.
  canvas.fillRect(printed.Background, source_.OutputBackground(bw));
  source_.PaintPicture(canvas, bw);
  painter.end();
  // update only queues a repaint, so it runs after the scope has closed and the output flags are
  // reset.
  window_.update();
}

bool PictureOutput::AskResolution(int screenPixelsPerInch) {
  // The whole settings are read and written back, so only ResolutionScale changes; on Cancel
  // nothing is stored and the result is false.
  GraphOutputSettings s = host_.OutputSettings();
  TResolutionForm form(s.ResolutionScale, screenPixelsPerInch, &window_);
  ConnectHelpButton(form, [this](int context) { host_.ShowHelp(context); });
  if (host_.RunDialog(form) != QDialog::Accepted) return false;
  s.ResolutionScale = form.ResolutionScale();
  host_.SetOutputSettings(s);
  return true;
}

void PictureOutput::AskPageSetup() {
  const GraphOutputSettings s = host_.OutputSettings();
  TPageSetupForm form(s, &window_);
  ConnectHelpButton(form, [this](int context) { host_.ShowHelp(context); });
  if (host_.RunDialog(form) != QDialog::Accepted) return;
  host_.SetOutputSettings(form.Settings(s));
}

}  // namespace fw::graph
