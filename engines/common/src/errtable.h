// Internal: the error reporter's message table (errtable.cpp).
#pragma once

#include <span>

#include "fenwix/engine/errmsg.h"

namespace fw::eng::detail {

struct ErrorEntry {
  int code;
  unsigned lacking;  // the tables without a message for the code, one bit each
  const char* text;  // lines separated by '\n'; placeholders \x01..\x04; null for none
};

// All entries of the current table, in increasing code order.
std::span<const ErrorEntry> errorEntries();
// The message template of `code` as the given variant writes it; null when absent.
const char* errorTemplate(int code, ErrorTable table);

}  // namespace fw::eng::detail
