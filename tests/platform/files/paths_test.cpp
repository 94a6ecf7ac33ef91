/*
 * Tests the conversion between the runtime's path names and the system's, and the calls built on
 * it: os_path, runtime_form, setpath, path, longpath, shortpath and same_file. Runtime names may
 * use either separator, a drive letter and trailing blanks; os_path turns them into the native
 * form, dropping the drive on POSIX and reading the bytes as Windows-1252 on Windows. The fixture
 * tests work in a scratch directory and change the process's current directory, which setpath and
 * path read, so each test sets it before relying on it.
 */
#include "platform/files/paths.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/files/errors.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(OsPath, BothSeparatorsAndTheDriveLetter) {
  struct Case {
    const char* runtime;
    fs::path::string_type os;
  };
#ifdef _WIN32
  // Windows keeps the drive, and a name's bytes are Windows-1252.
  const Case cases[] = {
      {"data\\out\\x.csv", L"data\\out\\x.csv"},
      {"data/out/x.csv", L"data\\out\\x.csv"},
      {"data\\out/x.csv", L"data\\out\\x.csv"},
      {"C:\\data\\x.tps", L"C:\\data\\x.tps"},
      {"c:/data\\x.tps", L"c:\\data\\x.tps"},
      {"C:rel\\x.tps", L"C:rel\\x.tps"},
      {"\\tmp\\q\\", L"\\tmp\\q\\"},
      {".\\quillomar.INI", L".\\quillomar.INI"},
      {"dir\\name with blanks.tps   ", L"dir\\name with blanks.tps"},
      {"caf\xE9\\\x80 \x9F.csv", L"caf\u00E9\\\u20AC \u0178.csv"},
      {"", L""},
  };
#else
  // On POSIX the drive and its colon go, and what follows decides absolute or relative:
  // C:rel\x.tps becomes rel/x.tps. A digit is not a drive letter, so 1: stays in the name;
  // trailing blanks are trimmed.
  const Case cases[] = {
      {"data\\out\\x.csv", "data/out/x.csv"},
      {"data/out/x.csv", "data/out/x.csv"},
      {"data\\out/x.csv", "data/out/x.csv"},
      {"C:\\data\\x.tps", "/data/x.tps"},
      {"c:/data\\x.tps", "/data/x.tps"},
      {"C:rel\\x.tps", "rel/x.tps"},
      {"\\tmp\\q\\", "/tmp/q/"},
      {".\\quillomar.INI", "./quillomar.INI"},
      {"dir\\name with blanks.tps   ", "dir/name with blanks.tps"},
      {"1:\\x", "1:/x"},
      {"", ""},
  };
#endif
  // native() is compared, so separators and characters must match exactly, not merely name the
  // same file.
  for (const Case& c : cases) EXPECT_TRUE(files::os_path(c.runtime).native() == c.os) << c.runtime;
}

#ifndef _WIN32
// A path the system gave comes back in the runtime's form, and goes out again unchanged.
TEST(OsPath, TheSystemsPathsInTheRuntimesForm) {
  // runtime_form must leave no slash, and os_path must give back the system's text exactly, the
  // root and the empty path included.
  for (const char* os : {"/tmp/IN/people.tps", "rel/x.csv", "/", "name with blanks.tps", ""}) {
    const std::string runtime = files::runtime_form(os);
    EXPECT_EQ(runtime.find('/'), std::string::npos) << os;
    EXPECT_EQ(files::os_path(runtime).string(), os);
  }
}
#endif

using Paths = ScratchDir;

TEST_F(Paths, SetpathTakesEitherSeparatorAndAClosingOne) {
  fs::create_directories(dir_ / "in" / "deep");
  const std::string base = runtime_dir();
  const std::string forms[] = {
      base + "\\in\\deep", base + "\\in\\deep\\", base + "/in/deep", base + "/in\\deep/", base + "\\in\\deep\\   ",
  };
  for (const std::string& f : forms) {
    // Each form starts from the saved directory so that success cannot come from staying where the
    // previous form left off.
    fs::current_path(saved_);
    // A leftover error 2 must be cleared by a successful setpath.
    files::set_error(2);
    EXPECT_TRUE(files::setpath(f)) << f;
    EXPECT_EQ(files::error_code(), 0) << f;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), dir_ / "in" / "deep")) << f;
  }
  // Relative names resolve from the directory the last setpath reached: up to in, then into deep,
  // out and back in again.
  EXPECT_TRUE(files::setpath(".."));
  EXPECT_TRUE(files::setpath("deep\\..\\deep"));  // relative to the current directory
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir_ / "in" / "deep"));
}

TEST_F(Paths, AFailedSetpathKeepsTheCurrentDirectory) {
  fs::current_path(dir_);
  write(dir_ / "file.txt", "x");
  // A missing folder, a file, an empty and a blank name each fail with 3, Path Not Found, and
  // leave the current directory at dir_.
  for (const std::string& bad : {runtime_dir() + "\\missing\\", std::string("file.txt"), std::string(""),
                                 std::string("   ")}) {
    files::clear_error();
    EXPECT_FALSE(files::setpath(bad)) << bad;
    EXPECT_EQ(files::error_code(), 3) << bad;
    EXPECT_EQ(files::error_text(), "Path Not Found");
    EXPECT_TRUE(fs::equivalent(fs::current_path(), dir_)) << bad;
  }
}

TEST_F(Paths, PathLongpathAndShortpathGiveTheFullForm) {
  fs::create_directories(dir_ / "Long Directory Name");
  fs::current_path(dir_ / "Long Directory Name");
  EXPECT_TRUE(fs::equivalent(files::path(), dir_ / "Long Directory Name"));
  EXPECT_TRUE(fs::equivalent(files::longpath(), dir_ / "Long Directory Name"));
  // The short form may be spelled differently, but longpath of it leads back to the same folder.
  EXPECT_TRUE(fs::equivalent(files::longpath(files::shortpath()), dir_ / "Long Directory Name"));
  EXPECT_EQ(files::longpath(), files::path());
  EXPECT_TRUE(fs::equivalent(files::longpath("..\\Long Directory Name\\.\\"), dir_ / "Long Directory Name"));
  // longpath resolves .. and drops the closing separator: the result is absolute, holds no .. and
  // does not end in a slash.
  std::string full = files::longpath("..\\Long Directory Name\\");
  EXPECT_TRUE(fs::path(full).is_absolute());
  EXPECT_NE(full.back(), '/');
  EXPECT_EQ(full.find(".."), std::string::npos);
}

TEST_F(Paths, SameFileAsksTheFileSystemNotTheSpelling) {
  fs::create_directories(dir_ / "in");
  write(dir_ / "in" / "orders", "table");
  write(dir_ / "in" / "other", "table");
  fs::current_path(dir_);
  const std::string base = runtime_dir();
  struct Case {
    std::string a, b;
    bool same;
  };
  std::vector<Case> cases = {
      {base + "\\in\\orders", base + "/in/orders", true},
      {base + "\\in\\orders", "in\\orders   ", true},           // relative, trailing blanks
      {base + "\\in\\orders", base + "\\in\\.\\..\\in\\orders", true},
      {base + "\\in\\orders", base + "\\in\\other", false},
      {base + "\\in\\orders", base + "\\in\\missing", false},   // a file that is not there yet
      {base + "\\in\\missing", base + "\\in\\missing", false},
      {"", "", false},
  };
  // A hard link is the same file under another name, which only the file system can tell.
  fs::create_hard_link(dir_ / "in" / "orders", dir_ / "hard");
  cases.push_back({base + "\\in\\orders", base + "\\hard", true});
#ifdef _WIN32
  cases.push_back({base + "\\in\\orders", base + "\\IN\\Orders", true});  // names in any case
#else
  // On POSIX names are case-sensitive, so IN\Orders names no file.
  cases.push_back({base + "\\in\\orders", base + "\\IN\\Orders", false});
  fs::create_symlink(dir_ / "in" / "orders", dir_ / "soft");
  // A symbolic link counts as the file it points to.
  cases.push_back({base + "\\soft", base + "\\in\\orders", true});
#endif
  for (const Case& c : cases) EXPECT_EQ(files::same_file(c.a, c.b), c.same) << c.a << " | " << c.b;
}

TEST_F(Paths, NamesKeepTheirBytesThroughSetpathAndPath) {
  // "café €" in the system's code page: the same bytes come back from PATH().
  const std::string name = "caf\xE9 \x80";
  // Made through os_path, so the folder's system name is whatever the conversion gives these
  // bytes; setpath and path must turn it back into the same bytes.
  ASSERT_TRUE(fs::create_directory(files::os_path(runtime_dir() + "\\" + name)));
  EXPECT_TRUE(files::setpath(runtime_dir() + "\\" + name));
  const std::string here = files::path();
  EXPECT_TRUE(here.ends_with(name)) << here;
  EXPECT_EQ(files::longpath(), here);
#ifdef _WIN32
  // Windows-1252, whatever the machine's ANSI code page.
  EXPECT_TRUE(fs::is_directory(dir_ / L"caf\u00E9 \u20AC"));
  // A name the code page cannot hold comes back with "?", which names no
  // file: going there again fails instead of reaching another folder.
  fs::create_directory(dir_ / L"\u0394elta");
  fs::current_path(dir_ / L"\u0394elta");
  const std::string greek = files::path();
  EXPECT_TRUE(greek.ends_with("\\?elta")) << greek;
  fs::current_path(dir_);
  EXPECT_FALSE(files::setpath(greek));
  EXPECT_EQ(files::error_code(), files::kPathNotFound);
#endif
}

}  // namespace
