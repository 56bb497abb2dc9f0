// Workbook files built to harm, opened through the open command with the
// built-in workbook server as the window opens a workbook: each must load
// what is really there or end as a damaged file does (the data format
// message, exit code 0), without a crash or memory taken on the file's word.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "BiffBuilder.h"
#include "ExcelWorkbookReader.h"
#include "OpenCommand.h"
#include "ServerFactory.h"
#include "Texts.h"

namespace corvan::testing {

enum class Outcome { kLoads, kDamaged };

struct HostileCase {
  const char* why;
  biff::Bytes file;  // the whole file
  Outcome outcome;
  int32_t points = 0;  // when it loads
};

// A scratch folder for the files, and the working folder put back after
// each open, which moves it.
class HostileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("corvan_hostile_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    folder_ = std::filesystem::current_path();
  }
  void TearDown() override {
    std::filesystem::current_path(folder_);
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path Write(const biff::Bytes& bytes, const std::string& name) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  // Opens each case as a file named name.  The first three points of a
  // file that loads are (firstX + r, 2 (firstX + r)).
  void ExpectEach(const std::vector<HostileCase>& cases, const std::string& name, float firstX) {
    automation::BuiltinServerFactory factory;
    automation::ExcelWorkbookReader reader(factory, automation::NumberSeparators{});
    for (const HostileCase& c : cases) {
      SCOPED_TRACE(c.why);
      const std::filesystem::path path = Write(c.file, name);
      WindowState state;
      RecordingHost host;
      bool ended = false;
      try {
        OpenChosenFile(state, host, &reader, path.string());
      } catch (const ProcessEnded& end) {
        EXPECT_EQ(end.code, 0);
        ended = true;
      }
      std::filesystem::current_path(folder_);

      if (c.outcome == Outcome::kDamaged) {
        EXPECT_TRUE(ended);
        EXPECT_EQ(host.shown, (std::vector<std::string>{
                                  std::string("error:") + texts::kDataFormatError, "end:0"}));
        continue;
      }
      EXPECT_FALSE(ended);
      EXPECT_TRUE(host.shown.empty());
      ASSERT_EQ(state.NumPoints, c.points);
      for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(state.Data->X()[r], firstX + float(r));
        EXPECT_EQ(state.Data->Y()[r], 2 * (firstX + float(r)));
      }
    }
  }

  std::filesystem::path dir_;
  std::filesystem::path folder_;
};

}  // namespace corvan::testing
