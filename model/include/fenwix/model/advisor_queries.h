// The advisor's question file QUERIES.TXT: a sequence of node blocks, each a header
// ("#<node>", or "##<node>" for a conclusion), the question lines, an optional help line
// ("?<context>") and page line ("~<page>"), a count line n, then n answer lines
// ("<next node>,<answer text>") or action lines ("@<step code> <description>"), and the
// node's more-information text up to the next line holding a "#". The reader scans the
// headers from the top and stops after the node it looks for; a number that does not read
// as an integer ends the scan with the line's number, and the node keeps what was read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::model {

struct QueryAnswer {
  std::int32_t next = 0;  // the node the answer leads to
  std::string text;       // everything after the first comma, untrimmed
};

struct QueryAction {
  std::string code;         // the step code, as its text
  std::string description;  // the rest of the line after the code's blank
};

struct QueryNode {
  bool conclusion = false;
  std::vector<std::string> question;
  std::optional<std::int32_t> helpContext;  // none: the window's own context
  std::optional<std::string> page;          // the "See page" reference
  std::vector<QueryAnswer> answers;
  std::vector<QueryAction> actions;
  std::vector<std::string> moreInfo;
};

struct QueryLookup {
  bool found = false;  // a header carries the node (also when its block is damaged)
  int errorLine = 0;   // 1-based line of a number that does not read; 0 when none
  QueryNode node;      // as far as it was read
};

// The file's lines: LF or CR LF ends a line; a last line without an end counts.
std::vector<std::string> SplitQueryLines(std::string_view text);

// Reads the block of `node`.
QueryLookup FindQueryNode(const std::vector<std::string>& lines, std::int32_t node);

// "Error in line <line>, node <node>", a line break, " of <path>".
std::string QueryErrorMessage(int line, std::int32_t node, std::string_view path);

}  // namespace fw::model
