#include "ResultFile.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Errors.h"
#include "Texts.h"
#include "WholeFileWrite.h"

namespace corvan {

namespace {

// The file's Chinese texts as GBK bytes: the file is read by tools that
// expect that code page, whatever the encoding of the program's own texts.
constexpr char kFormLabel[] = "\xD0\xCE\xCA\xBD\xCE\xAA";                       // 形式为
constexpr char kResultsLabel[] = "\xBD\xE1\xB9\xFB\xC8\xE7\xCF\xC2\xA3\xBA";    // 结果如下：
constexpr char kPrecisionLabel[] = "\xBC\xC6\xCB\xE3\xBE\xAB\xB6\xC8\xA3\xBA";  // 计算精度：
constexpr char kEol[] = "\r\n";

// A number as "%10.9f" writes it.  The width never pads a finite value,
// whose shortest form has eleven characters; the words for the other values
// are written bare so that every field stays free of blanks.
std::string Fixed9(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[400];  // enough for the 309 integer digits of the largest double
  std::snprintf(buf, sizeof buf, "%10.9f", value);
  return buf;
}

// The name a user can find the file by, whatever the working folder is.
std::string FullPath(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
  if (!folder) return name;
  std::string full = folder.get();
  if (full.back() != '/') full += '/';
  return full + name;
}

// The lines both layouts begin with, down to the precision line.
std::string Preamble(float precision) {
  return std::string(kResultsLabel) + kEol + kEol + kPrecisionLabel + kEol + Fixed9(precision) +
         "\t" + kEol;
}

}  // namespace

std::string ResultFileName(const std::string& dataFileName) {
  const size_t dot = dataFileName.find('.');
  const std::string stem = dot == std::string::npos ? std::string() : dataFileName.substr(0, dot);
  return stem + "-Result.txt";
}

std::string PolynomialResultBytes(float precision, const float* coef, int32_t mmax) {
  std::string out =
      std::string(kFormLabel) + "Y=a0+a1*X+a2*X^2+...+am*X^m" + kEol + Preamble(precision);
  for (int32_t i = 0; i <= mmax; ++i) out += "a" + std::to_string(i) + "\t\t";
  out += kEol;
  for (int32_t i = 0; i <= mmax; ++i) out += Fixed9(coef[i]) + "\t";
  return out;
}

std::string PowerLawResultBytes(float precision, float lnA, float b) {
  return Preamble(precision) + "A               B" + kEol +
         Fixed9(std::exp(static_cast<double>(lnA))) + "\t" + Fixed9(b) + "\t";
}

void WriteResultFile(const std::string& name, const std::string& bytes) {
  // The bytes already hold their CR LF line ends: no text mode anywhere.
  const int error = WriteFileWhole(name, bytes);
  if (error != 0) {
    throw Error(texts::kCannotWriteResult + FullPath(name) + texts::kReasonOpen +
                std::strerror(error) + texts::kReasonClose);
  }
}

}  // namespace corvan
