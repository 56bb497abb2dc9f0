// A result file that cannot be written whole leaves the old one as it was,
// on a file system that really fails: a small tmpfs filled to the brim, and
// one mounted read-only.  Mounting needs root; elsewhere the tests skip.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Errors.h"
#include "ResultFile.h"
#include "Texts.h"

namespace corvan {
namespace {

namespace fs = std::filesystem;

const std::string kOldResult = "\xBD\xE1\xB9\xFB\xC8\xE7\xCF\xC2\xA3\xBA\r\n\r\nold result\t";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The message of the error WriteResultFile throws, empty when it wrote.
std::string WriteFailure(const fs::path& path, const std::string& bytes) {
  try {
    WriteResultFile(path.string(), bytes);
  } catch (const Error& e) {
    return e.what();
  }
  return {};
}

std::string Expected(const fs::path& path, int error) {
  return texts::kCannotWriteResult + path.string() + "（" + std::strerror(error) + "）";
}

class SmallFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("corvan_disk_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    mount_ = dir_ / "mnt";
    fs::create_directories(mount_);
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
    fs::remove_all(dir_);
  }

  // Fills the file system, then frees room bytes of it again.
  void Fill(off_t room) {
    const fs::path filler = mount_ / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(::ftruncate(fd, size > room ? size - room : 0), 0);
    ::close(fd);
  }

  unsigned long FreeBlocks() const {
    struct statvfs info {};
    ::statvfs(mount_.c_str(), &info);
    return info.f_bfree;
  }

  fs::path dir_;
  fs::path mount_;
  bool mounted_ = false;
};

// With no room at all, and with room for the first part of the new file
// only: the old file keeps its bytes, and the scratch file is gone with the
// room it took.
TEST_F(SmallFileSystem, FullDiskLeavesTheOldResultFileAsItWas) {
  const fs::path result = mount_ / "sample-Result.txt";
  for (const off_t room : {off_t{0}, off_t{8192}}) {
    SCOPED_TRACE(room);
    std::ofstream(result, std::ios::binary) << kOldResult;
    Fill(room);
    const unsigned long freeBefore = FreeBlocks();

    EXPECT_EQ(WriteFailure(result, std::string(32768, 'n')), Expected(result, ENOSPC));

    EXPECT_EQ(Read(result), kOldResult);
    EXPECT_EQ(Names(mount_), (std::set<std::string>{"filler", "sample-Result.txt"}));
    EXPECT_EQ(FreeBlocks(), freeBefore);
    fs::remove(mount_ / "filler");
  }
}

// Room enough again, the same call replaces the file.
TEST_F(SmallFileSystem, FreedRoomLetsTheNextFitWrite) {
  const fs::path result = mount_ / "sample-Result.txt";
  std::ofstream(result, std::ios::binary) << kOldResult;
  Fill(0);
  ASSERT_NE(WriteFailure(result, std::string(8192, 'n')), "");
  fs::remove(mount_ / "filler");
  EXPECT_EQ(WriteFailure(result, std::string(8192, 'n')), "");
  EXPECT_EQ(Read(result), std::string(8192, 'n'));
  EXPECT_EQ(Names(mount_), std::set<std::string>{"sample-Result.txt"});
}

// Root may write any folder whatever its permission bits; a read-only
// mount stops it.
TEST_F(SmallFileSystem, ReadOnlyFileSystemIsNamedAsTheReason) {
  const fs::path result = mount_ / "sample-Result.txt";
  std::ofstream(result, std::ios::binary) << kOldResult;
  ASSERT_EQ(::mount(nullptr, mount_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);

  EXPECT_EQ(WriteFailure(result, "new"), Expected(result, EROFS));
  EXPECT_EQ(WriteFailure(mount_ / "other-Result.txt", "new"),
            Expected(mount_ / "other-Result.txt", EROFS));

  EXPECT_EQ(Read(result), kOldResult);
  EXPECT_EQ(Names(mount_), std::set<std::string>{"sample-Result.txt"});
}

}  // namespace
}  // namespace corvan
