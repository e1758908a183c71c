// What every graph window's picture output shares: the Save Graph As filter and the
// picture kind of a file name, the clipboard's metafile and image, where a printed
// picture lands on the page, and the output commands themselves (Save, Copy, Print,
// Resolution, Page Setup) over a window's picture, written once for the 2-D graph and
// the result windows.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/graph_hosts.h"
#include "fenwix/graph/picture_source.h"

class QPrinter;
class QWidget;

namespace fw::graph {

// The help pages of the Save Graph As and Print dialogs.
inline constexpr int kSaveGraphHelpContext = 4506;
inline constexpr int kPrintHelpContext = 4510;

inline constexpr const char* kSaveGraphFilter =
    "Enhanced Windows Metafile (*.emf)|*.emf|Windows Metafile (*.wmf)|*.wmf|Bitmap "
    "(*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg";
// The default extension of each picture kind 1..4.
inline constexpr const char* kSaveGraphExtensions[] = {"emf", "wmf", "bmp", "jpg"};

// Picture kinds by file extension (1 EMF, 2 WMF, 3 BMP, 4 JPEG); 0 for any other.
int PictureKindOfFile(const std::string& file);

// The picture kinds a window can write: all four, or the bitmaps alone (BMP, JPEG) of a
// window whose picture is pixels only.
enum class PictureKinds { All, Bitmaps };
inline constexpr const char* kSaveBitmapFilter = "Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg";
// Said of a metafile name typed where only bitmaps can be written; Yes chooses again.
inline constexpr const char* kBitmapsOnlyMessage =
    "\rThis graph can be saved only as a bitmap (*.bmp) or a JPEG (*.jpg) file.\rDo you wish "
    "to select another file?";

// Save Graph As of every graph window: the dialog offers the picture kind `offered` (1..4)
// and starts at `last`; a name the save-name guard refuses is asked about again. The
// file's own extension names its kind; a name without one gets the kind chosen under
// "Files of type" and that kind's extension, and when that names an existing file the
// replace question is asked about it (No: the dialog again). With `kinds` Bitmaps the
// dialog offers BMP and JPEG, and a metafile name is refused with the offer to choose
// again. None when cancelled.
struct PictureFile {
  std::string file;
  int kind = 1;
};
std::optional<PictureFile> ChooseGraphPictureFile(ResultWindowHost& host, int offered,
                                                  const std::string& last, int helpContext,
                                                  PictureKinds kinds = PictureKinds::All);

// Puts an image on the clipboard, with the enhanced metafile beside it when given.
void PutPictureOnClipboard(const std::vector<std::uint8_t>* emf, const QImage& image);

// The printed picture's place: `PrintScale` percent of the printable width and height,
// the free space shared by the margin settings (0 at the left or top, 100 at the other side).
struct PagePlacement {
  Point origin;
  Size extent;
};
PagePlacement PlaceOnPage(int printableWidth, int printableHeight, const GraphOutputSettings& s);

// " " + the resolution + "%", as the File and Edit menus show it after their items.
QString ResolutionSuffix(int resolutionScale);

// The output commands of one window over its picture. Each output shows the busy cursor
// for its span; an error reaches the host's error box and the window stays as it was.
class PictureOutput {
 public:
  PictureOutput(PictureSource& source, ResultWindowHost& host, QWidget& window)
      : source_(source), host_(host), window_(window) {}

  // The picture at R percent: a bitmap, and an EMF or WMF file's bytes that carry the
  // analyses' run description.
  QImage Image(int resolutionScale, bool bw);
  std::vector<std::uint8_t> Metafile(bool enhanced, int resolutionScale, bool bw);
  // The picture at the output resolution into `file` as `kind` (1 EMF, 2 WMF, 3 BMP,
  // 4 JPEG; any other kind writes nothing).
  void Save(const std::string& file, int kind, bool bw);
  // The clipboard: the metafile at 100 percent with its image beside it for programs that
  // take no metafiles, or a bitmap at the output resolution.
  void Copy(bool metafile, bool bw);
  // On `printer`, set up by the caller, with the page settings.
  void Print(QPrinter& printer, bool bw);
  // The Resolution dialog (its boxes convert at `screenPixelsPerInch`) and the Page Setup
  // dialog; each stores the settings on OK, and Resolution answers whether it did.
  bool AskResolution(int screenPixelsPerInch);
  void AskPageSetup();

 private:
  PictureSource& source_;
  ResultWindowHost& host_;
  QWidget& window_;
};

}  // namespace fw::graph
