// The batch tool's command line.
#pragma once

#include <string>
#include <vector>

#include "Settings.h"

namespace corvan {

inline constexpr char kBatchUsage[] =
    "usage: corvan-fit [--degree M | --power] [--precision P]\n"
    "                  [--chart FILE [--residuals]] DATAFILE\n"
    "       corvan-fit --points DATAFILE\n"
    "       corvan-fit --help | --version\n";

// What --help prints after the usage.
inline constexpr char kBatchHelp[] =
    "\n"
    "Fits a curve to the (x, y) pairs of DATAFILE, a text file of number pairs\n"
    "or an .xls or .xlsx workbook (.xlsm, .xltx and .xltm are read as .xlsx),\n"
    "writes STEM-Result.txt beside it and prints the chart's footer line.\n"
    "\n"
    "  --degree M      polynomial of highest power M, 1 to 9 (default 1)\n"
    "  --power         power law y = A*x^B instead of a polynomial\n"
    "  --precision P   precision handed to the solver (default 0.000001)\n"
    "  --chart FILE    also save the chart as .wmf, .png, .svg or .pdf\n"
    "  --residuals     save the residuals view instead of the measured one\n"
    "  --points        print the data set as read, one \"x y\" pair a line\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Exit status: 0 success, 2 a data error, 1 anything else.\n";

// The picture formats the chart is saved in, named by the chart file's
// extension.
enum class ChartFormat { None, Wmf, Png, Svg, Pdf };

struct BatchOptions {
  enum class Mode { Polynomial, PowerLaw, Points };
  Mode mode = Mode::Polynomial;
  // Kept as text: they are accepted by the same rules as the settings edits.
  std::string degreeText = kInitialHighestPower;
  std::string precisionText = kInitialPrecision;
  std::string dataFile;
  std::string chartFile;  // empty: no chart
  // chartFile's format, read once by ParseBatchOptions.
  ChartFormat chartFormat = ChartFormat::None;
  bool residuals = false;
  bool help = false;     // --help or -h: print the help, nothing else
  bool version = false;  // --version: print the version, nothing else
};

// The picture format path names by its extension, without regard to case;
// None for any other extension or none.
ChartFormat ChartFormatOf(const std::string& path);

// Fills options from args (without the program name).  Returns false, with
// problem saying why, on an unknown option, a missing value, a second data
// file or none, or options that contradict each other.  --help, -h and
// --version end the parse there, with nothing else checked.
bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& problem);

// Makes the data and chart paths absolute against the caller's working
// folder, before the open command moves it to the data file's folder: a
// relative chart path then lands where the caller stands.  Returns false,
// with problem saying why, when a path is relative and that folder is gone.
bool ResolveAgainstCaller(BatchOptions& options, std::string& problem);

}  // namespace corvan
