// File > Memory Requirements (see memory_commands.h).
#include "fenwix/commands/memory_commands.h"

#include "fenwix/dialogs/memory_form.h"

namespace fw::commands {

// Gathers library sizes, available memory, the runs taken from the options and the dimensions of
// the open matrices, then shows them in a dialog whose result is not used.
void MemoryRequirementsClick(CommandHost& host, const std::filesystem::path& programFolder,
                             std::uint64_t availableBytes) {
  dialogs::MemoryFigures figures;
  figures.libraries = model::ReadLibrarySizes(programFolder);
  figures.availableBytes = availableBytes;
  figures.runs = model::RunsFromOptions(host.Options());
  for (gui::ChildKind k : {gui::ChildKind::Main, gui::ChildKind::Second}) {
    const bool open = host.IsOpen(k);
    // Main fills slots 0 and 1, the second matrix slots 2 and 3, rows before columns; a closed
    // matrix gives zeros.
    const std::size_t at = k == gui::ChildKind::Main ? 0 : 2;
    figures.sizes[at] = open ? host.Child(k).NumRows : 0;
    figures.sizes[at + 1] = open ? host.Child(k).NumCols : 0;
  }
  dialogs::TMemoryRequirementsForm form(host.Dialogs(), figures, host.DialogParent());
  host.Seams().dialogs->Run(form);
}

}  // namespace fw::commands
