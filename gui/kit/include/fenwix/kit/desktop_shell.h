// Opening documents, programs and addresses from the program: ExploreWeb,
// OpenWebPage, RunProgram and GetAssociatedProgram, on the desktop seam. A failure
// of ExploreWeb is told in a box titled "Error ExploreWeb" with the classic codes.
#pragma once

#include <QString>

#include "fenwix/kit/seams.h"

namespace fw::gui {

// Opens a document, program or address; false (after the error box) on failure.
bool ExploreWeb(const Services& services, const QString& target);
// The program the desktop uses for files of the extension (e.g. "HTM"); empty for none.
QString GetAssociatedProgram(const Services& services, const QString& extension);
// Opens an address in the desktop's program for web pages.
bool OpenWebPage(const Services& services, const QString& address);
// Starts a program or document with its parameters in a folder; each text is cut to
// 79 characters, as the program always has.
bool RunProgram(const Services& services, const QString& file, const QString& parameters,
                const QString& folder);

// The text of the "Error ExploreWeb" box for a shell code of 32 or less.
QString ExploreWebErrorText(int code);

}  // namespace fw::gui
