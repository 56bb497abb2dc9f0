// Loads a workbook through the workbook reader and the built-in server, as
// the open command does, several times; prints the best time in seconds
// and the number of points, "SECONDS POINTS".  With "file" after the
// repeats, times the file's reader alone (ReadXlsxFile or ReadWorkbookFile,
// which the server calls on Workbooks.Open) and prints "SECONDS ROWS".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "ExcelWorkbookReader.h"
#include "ServerFactory.h"
#include "XlsFile.h"
#include "XlsxFile.h"

namespace {

// The reader only reaches the host on a sheet of fewer than 3 rows, which
// is no workbook to time.
class BenchHost : public corvan::UiHost {
 public:
  void ShowNotice(const std::string& text) override { throw std::runtime_error(text); }
  void ShowErrorBox(const std::string& text) override { throw std::runtime_error(text); }
  [[noreturn]] void EndProcess(int code) override { std::exit(code); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORKBOOK.xls [REPEATS]\n", argv[0]);
    return 2;
  }
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  if (argc > 3 && std::string(argv[3]) == "file") {
    const std::string path = argv[1];
    const bool xlsx = path.size() > 5 && path.substr(path.size() - 5) == ".xlsx";
    double best = 1e30;
    uint32_t rows = 0;
    for (int i = 0; i < repeats; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const corvan::automation::WorkbookContents contents =
          xlsx ? corvan::automation::ReadXlsxFile(path)
               : corvan::automation::ReadWorkbookFile(path);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      if (took.count() < best) best = took.count();
      rows = contents.activeSheet.UsedRowCount();
    }
    std::printf("%.4f %u\n", best, rows);
    return 0;
  }
  corvan::automation::BuiltinServerFactory factory;
  corvan::automation::ExcelWorkbookReader reader(factory);
  BenchHost host;
  double best = 1e30;
  int32_t points = 0;
  try {
    for (int i = 0; i < repeats; ++i) {
      corvan::WindowState state;
      const auto start = std::chrono::steady_clock::now();
      reader.ReadExcelData(state, host, argv[1]);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      if (took.count() < best) best = took.count();
      points = state.NumPoints;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%.4f %d\n", best, points);
  return 0;
}
