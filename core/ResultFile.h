// The result file written by each fit: GBK texts, CR LF line ends, "%10.9f".
#pragma once

#include <cstdint>
#include <string>

namespace corvan {

// The stem of dataFileName before its first "." followed by "-Result.txt".
std::string ResultFileName(const std::string& dataFileName);

// The bytes of the polynomial layout for coef[0..mmax].
std::string PolynomialResultBytes(float jindDu, const float* coef, int32_t mmax);

// The bytes of the power-law layout: A = e^lnA printed as a double, and B.
std::string PowerLawResultBytes(float jindDu, float lnA, float b);

// Creates or empties the file and writes bytes.  Throws Error
// ("无法写入结果文件：" + name) when it cannot be created or written.
void WriteResultFile(const std::string& name, const std::string& bytes);

}  // namespace corvan
