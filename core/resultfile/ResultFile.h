// The result file written by each fit: GBK texts, CR LF line ends, "%10.9f".
#pragma once

#include <cstdint>
#include <string>

namespace corvan {

// The stem of dataFileName before its first "." followed by "-Result.txt";
// the stem is empty when the name has no "." or begins with one, so every
// such name shares the one result file "-Result.txt".  A "." is
// never part of a multi-byte character in UTF-8 or GBK, so a byte search
// finds the right place.
std::string ResultFileName(const std::string& dataFileName);

// The bytes of the polynomial layout for coef[0..mmax].  Every line ends in
// CR LF on every system, the Chinese texts are their GBK bytes, and the last
// line ends in a tab with no line end, so that the file is the same wherever
// it was written.  A number that is not finite is written "nan", "inf" or
// "-inf", without padding, where a number would have been.
std::string PolynomialResultBytes(float precision, const float* coef, int32_t mmax);

// The bytes of the power-law layout: A = e^lnA printed as a double, never
// narrowed to single precision, and B.
std::string PowerLawResultBytes(float precision, float lnA, float b);

// Makes bytes, unchanged, the whole content of the file name (relative to
// the working folder, or absolute): a result file that cannot be written
// whole stays as it was (see WholeFileWrite.h).  Throws Error when it
// cannot, naming the file's full path and the system's reason:
// "无法写入结果文件：/data/run/sample-Result.txt（No space left on device）",
// the reason in the language of the process's locale.  When the working
// folder is gone the name stays as given.
void WriteResultFile(const std::string& name, const std::string& bytes);

}  // namespace corvan
