// Whether a fixed-form field holds a value: the check behind the exports and lists
// that write a value in exponent form, or refuse it, rather than show it as 0.000.
// Written as format.h writes (putF, putE), in format.cpp.
#pragma once

#include <string>
#include <string_view>

#include "fenwix/formats/format.h"

namespace fw::eng {

// True when the fixed form with d decimals shows `v` as closely as d significant
// digits would: zero, every value of magnitude 0.1 or more, and a smaller one only
// when the decimals hold it so (0.0025 with 4 decimals; not 0.0004 with 3, which
// would read back as 0, nor 0.00234 with 4). False for a value that is not finite.
bool fixedHolds(double v, int d);

// Whether a field's text, as a reader of the exchanged files takes it (the number read
// in double, then kept in single precision), gives back exactly the single `v`. A text
// that holds no number (asterisks) gives nothing back.
bool readsBackAs(std::string_view field, float v);

// Whether a field's text, read in double, gives back exactly the double `v`.
bool readsBackExactly(std::string_view field, double v);
// Whether a field's text, read in double, gives back the digits of `v` before its decimal
// point (10000002.7 written as 0.100000E+08 does not; 0.123456 written as 0.1235 does).
bool readsBackWholePart(std::string_view field, double v);

// Whether a field's text gives back a value a worksheet holds, as an export asks of each: a
// value that is a single exactly (what every engine writes) as that single (readsBackAs),
// so that its shortest digits stand for it as they always have; any other (20240115, 0.1
// typed) as the double itself (readsBackExactly), which a single would change.
bool givesBack(std::string_view field, double v);
// Whether `v` is a single-precision value exactly.
bool isSingle(double v);

// Whether Fw.d of `v` reads back as the same single (readsBackAs): what a file that a
// later step reads asks of each value before it takes the fixed form.
bool fixedReadsBack(float v, int w, int d);

// putFOrE for a value the fixed form holds (fixedHolds); any other in the exponent
// form of the same width, Ew.(w-6), so that a small value never shows as 0.0000.
void putFHeldOrE(std::string& out, double v, int w, int d);

// Whether Fw.d shows `v` to `digits` significant digits: zero, a value whose decimals
// reach its digits-th digit, or one they show exactly as it rounds to that many ("0.500"
// of 0.5). A table that keeps its fixed columns on ordinary data asks it of each value,
// and takes its exponent form where it is false, so that 0.123 never stands for 0.1234.
bool fixedShowsDigits(double v, int d, int digits = kReportDigits);

}  // namespace fw::eng
