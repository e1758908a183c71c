// What the GIF reader, the GIF writer and the LZW coder share: the row order of an image
// (one pass over every row, or the four passes of an interlaced one: every eighth row from
// 0, every eighth from 4, every fourth from 2, every second from 1) and the message of a
// stream that ends before its image does.
#pragma once

namespace fw::img {

struct Pass {
  int start, step;
};
inline constexpr Pass kSequential[] = {{0, 1}};
inline constexpr Pass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

inline constexpr const char* kEndOfInput = "Unexpected end of input stream";

}  // namespace fw::img
