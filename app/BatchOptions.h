// The batch tool's command line.
#pragma once

#include <string>
#include <vector>

#include "Settings.h"

namespace corvan {

inline constexpr char kBatchUsage[] =
    "usage: corvan-fit [--degree M | --power] [--precision P]\n"
    "                  [--chart FILE [--residuals]] [--json] DATAFILE...\n"
    "       corvan-fit --points DATAFILE\n"
    "       corvan-fit --help | --version\n";

// What --help prints after the usage.
inline constexpr char kBatchHelp[] =
    "\n"
    "Fits a curve to the (x, y) pairs of each DATAFILE in turn, a .txt file of\n"
    "number pairs, a .csv or .tsv file (header lines skipped, x and y the first\n"
    "two fields, apart by a comma, a semicolon or a tab) or an .xls or .xlsx\n"
    "workbook (.xlsm, .xltx and .xltm are read as .xlsx), writes\n"
    "STEM-Result.txt beside it and prints the chart's footer line.  A damaged\n"
    ".csv or .tsv file's message is followed by \"line N: \" and the fault.\n"
    "\n"
    "  --degree M      polynomial of highest power M, 1 to 9 (default 1)\n"
    "  --power         power law y = A*x^B instead of a polynomial\n"
    "  --precision P   precision handed to the solver (default 0.000001)\n"
    "  --chart FILE    also save the chart as .wmf, .png, .svg or .pdf\n"
    "  --residuals     save the residuals view instead of the measured one\n"
    "  --json          print one JSON object a line, one for each DATAFILE,\n"
    "                  instead of the footer lines (see corvan-fit(1))\n"
    "  --points        print the data set as read, one \"x y\" pair a line\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "With more than one DATAFILE, each is fitted as if it were the only one,\n"
    "and every line printed for it begins with DATAFILE as given and \": \"\n"
    "(the JSON objects name their file instead).  --chart DIR/NAME.EXT then\n"
    "saves DIR/NAME-DATASTEM.EXT for each, DATASTEM the data file's name\n"
    "without its folder and its last \".\" and what follows; two data files of\n"
    "one DATASTEM are refused.  --points takes one DATAFILE.  Messages go to\n"
    "stderr with or without --json.\n"
    "\n"
    "Exit status: 0 success, 2 a data error, 1 anything else; with several\n"
    "DATAFILEs, the highest of theirs.\n";

// The picture formats the chart is saved in, named by the chart file's
// extension.
enum class ChartFormat { None, Wmf, Png, Svg, Pdf };

struct BatchOptions {
  enum class Mode { Polynomial, PowerLaw, Points };
  Mode mode = Mode::Polynomial;
  // Kept as text: they are accepted by the same rules as the settings edits.
  std::string degreeText = kInitialHighestPower;
  std::string precisionText = kInitialPrecision;
  // The data files as given, and made absolute by ResolveAgainstCaller.
  std::vector<std::string> dataFiles;
  std::vector<std::string> dataPaths;
  std::string chartFile;  // empty: no chart
  // chartFile's format, read once by ParseBatchOptions.
  ChartFormat chartFormat = ChartFormat::None;
  bool residuals = false;
  bool json = false;
  bool help = false;     // --help or -h: print the help, nothing else
  bool version = false;  // --version: print the version, nothing else
};

// The picture format path names by its extension, without regard to case;
// None for any other extension or none.
ChartFormat ChartFormatOf(const std::string& path);

// Fills options from args (without the program name).  Returns false, with
// problem saying why, on an unknown option, a missing value, no data file,
// options that contradict each other, or two data files whose charts would
// be one file.  --help, -h and --version end the parse there, with nothing
// else checked.
bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& problem);

// Makes the data paths (into dataPaths) and the chart path absolute against
// the caller's working folder, before the open command moves it to the data
// file's folder: a relative chart path then lands where the caller stands.
// Returns false, with problem saying why, when a path is relative and that
// folder is gone.
bool ResolveAgainstCaller(BatchOptions& options, std::string& problem);

}  // namespace corvan
