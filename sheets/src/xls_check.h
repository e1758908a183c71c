// The check of an .xls file before libfreexl reads it. The library trusts the lengths the
// file states: a directory entry's name length, a worksheet name's, a cell text's, the
// texts of the shared string table and their continuations, a stream's size; a hostile or
// damaged file makes it read far beyond its buffers. The check walks the file the way the
// library does (the compound document's header, its first directory sector, the workbook
// stream as the library assembles it, every record that holds a text) and refuses, with
// the reason, a file in which any such length reaches beyond what holds it.
#pragma once

#include <cstddef>
#include <string>

namespace fw::sheets {

// Empty when the library may read the file's bytes; otherwise why it is refused ("the
// text of cell record 12 is longer than its record").
std::string XlsLengthError(const unsigned char* data, std::size_t size);

}  // namespace fw::sheets
