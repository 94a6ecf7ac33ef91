// The built program as a script runs it: in a scratch folder, with switches,
// its standard error and exit status read back, and the CSV, QMXSETUP.TPS
// and quillomar.INI it leaves behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "engine/export_run.h"
#include "globals/globals.h"
#include "globals/services.h"
#include "platform/files/paths.h"
#include "platform/tps/fixture.h"
#include "platform/runtime/runtime.h"
#include "shell/main_locals.h"
#include "shell/saved_queries.h"
#include "shell/startup.h"
#include "tests/platform/files/scratch_dir.h"
#include "tests/support/csv.h"

namespace {

namespace fs = std::filesystem;
using tps::fixture::Type;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class Program : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    fs::create_directories(dir_ / "OUT");
    fs::current_path(dir_);
    engine::reset();
  }
  void TearDown() override {
    engine::reset();
    ScratchDir::TearDown();
  }

  // Starts the program in `cwd` (the scratch folder unless given) with these
  // arguments; its standard output and error go to files of its own `slot`.
  pid_t start(const std::vector<std::string>& args, const fs::path& cwd, int slot = 0) const {
    const fs::path out = output(".stdout", slot), err = output(".stderr", slot);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      // No display: an interactive start must not open a window here.
      for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(v);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      dup2(e, 2);
      std::vector<char*> argv{const_cast<char*>(QM_PROGRAM)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(QM_PROGRAM, argv.data());
      _exit(127);
    }
    return pid;
  }

  // Waits for a program that start() began, and reads back what it left. One
  // that has not ended within 30 s hangs: it is ended (status 128 + 9).
  Outcome finish(pid_t pid, int slot = 0) const {
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Outcome r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read(output(".stdout", slot));
    r.err = read(output(".stderr", slot));
    fs::remove(output(".stdout", slot));
    fs::remove(output(".stderr", slot));
    return r;
  }

  // Runs the program with these arguments, in the scratch folder unless told.
  Outcome run(const std::vector<std::string>& args) const { return finish(start(args, dir_)); }
  Outcome run_in(const fs::path& cwd, const std::vector<std::string>& args) const { return finish(start(args, cwd)); }

  fs::path output(const char* name, int slot) const { return dir_ / (name + std::to_string(slot)); }

  // n customers: CODE 1..n, NAME "Name i", CITY (every third "Bonn, Rhein").
  void customers(int n, const std::string& name = "CUS.TPS") {
    tps::fixture::File file;
    auto& t = file.table("CUS");
    t.field("CODE", Type::Long).field("NAME", Type::String, 20).field("CITY", Type::String, 20);
    for (int i = 1; i <= n; ++i)
      t.row().set("CODE", i).set("NAME", "Name " + std::to_string(i)).set("CITY", i % 3 == 0 ? "Bonn, Rhein" : "Ulm");
    file.write(dir_ / name);
  }

  // Runs one piece of the program's store in this process, inside the
  // program's own frame in place of its main window.
  template <class F>
  static void with_store(F f) {
    runtime::run(shell::Program([&] {
      globals::GLO_WorkingDir = files::longpath();
      f();
    }));
    engine::reset();
  }

  // Stores a query on `table` (its fields learned by the engine), as the
  // main window saves one at its close.
  void store(const std::string& name, const std::string& table, const std::string& select = "",
             const std::string& where = "", const std::string& output = "OUT\\") {
    with_store([&] {
      globals::GLO_INPUTTPSLOCATION = table;
      globals::GLO_OUTPUTCSVLOCATION = output;
      engine::ExportTable("1", globals::GLO_INPUTTPSLOCATION.view());
      globals::GLO_QUERYNAME = name;
      globals::GLO_SELECT = select;
      globals::GLO_WHERE = where;
      shell::MainLocals m;
      m.FieldListPresent = globals::FieldListQueue.records() > 0 ? 1 : 0;
      shell::SaveQuery(m);
    });
  }

  struct Stored {
    bool found = false;
    std::string select, where, input;
  };
  // A stored query by name; "" the one that carries the tag.
  Stored stored(const std::string& name) {
    Stored s;
    with_store([&] {
      shell::MainLocals m;
      if (name.empty()) {
        shell::LoadTaggedQuery(m);
        s.found = !globals::GLO_QUERYNAME.empty();
        s.select = globals::GLO_QUERYNAME.str();  // the tagged query's name
      } else {
        globals::CmdQueryName = name;
        shell::LoadQueryByName(m);
        s.found = m.LoadedByName != 0;
        s.select = globals::GLO_SELECT.str();
      }
      s.where = globals::GLO_WHERE.str();
      s.input = globals::GLO_INPUTTPSLOCATION.str();
    });
    return s;
  }

  std::vector<std::string> csv(const std::string& relative) const { return qm_test::crlf_lines(read(dir_ / relative)); }
};

TEST_F(Program, TheBundledExampleExportsUnattended) {
  for (const auto& e : fs::directory_iterator(QM_EXAMPLES_DIR)) fs::copy(e.path(), dir_ / e.path().filename(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const Outcome r = run({"\\auto=1", "\\query=Example"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  const auto lines = csv("OUT/CUSTOMER.CSV");
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\"CUS:CODE\",\"CUS:NAME\",\"CUS:CITY\",\"CUS:JOINED\",\"CUS:CALLAT\",\"CUS:BALANCE\",\"CUS:LASTORDER\"");
  EXPECT_FALSE(fs::exists(dir_ / "quillomar.INI"));
  EXPECT_EQ(stored("").select, "Example");
}

TEST_F(Program, EachSwitchInEachSpellingTakesEffectAndIsKeptWithTheQuery) {
  customers(10);
  store("Cust", "CUS.TPS");
  store("Other", "CUS.TPS");  // carries the tag now
  struct Case {
    std::vector<std::string> args;
    std::size_t lines;  // header included
    const char* header;
    const char* select;  // kept with the query afterwards
    const char* where;
  };
  const Case cases[] = {
      {{"\\auto=1", "\\query=Cust"}, 11, "\"CUS:PTR\",\"CUS:CODE\",\"CUS:NAME\",\"CUS:CITY\"", "", ""},
      {{"--auto=1", "--query=cust", "--select=\"CUS:NAME,CUS:CODE\"", "--where=CUS:CODE < 4"}, 4,
       "\"CUS:CODE\",\"CUS:NAME\"", "CUS:NAME,CUS:CODE", "CUS:CODE < 4"},
      // The texts stay with the query: the next run without them exports the same.
      {{"-auto=1", "-query=CUST"}, 4, "\"CUS:CODE\",\"CUS:NAME\"", "CUS:NAME,CUS:CODE", "CUS:CODE < 4"},
      // Values with blanks and commas: grouped by the shell, or quoted inside one argument.
      {{"/auto=1", "/query=Cust", "\\select=\"CUS:CITY, CUS:CODE\"", "\\where=CUS:CITY = 'Bonn, Rhein' AND CUS:CODE > 3"}, 3,
       "\"CUS:CODE\",\"CUS:CITY\"", "CUS:CITY, CUS:CODE", "CUS:CITY = 'Bonn, Rhein' AND CUS:CODE > 3"},
      // Unquoted, a comma ends the value, as it ends any word of the command line.
      {{"--auto=1", "--query=Cust", "--select=CUS:CITY,CUS:CODE", "--where=CUS:CODE < 4"}, 4,
       "\"CUS:CODE\",\"CUS:CITY\"", "CUS:CITY", "CUS:CODE < 4"},
      // The keywords are not taken in an unattended run: every record, forwards.
      {{"--auto=1", "--query=Cust", "--select=TOP 2 CUS:CODE", "--where=CUS:CODE > 0"}, 11, "\"CUS:CODE\"",
       "TOP 2 CUS:CODE", "CUS:CODE > 0"},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "OUT" / "CUS.CSV");
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1];
    EXPECT_EQ(r.err, "") << c.args[1];
    const auto lines = csv("OUT/CUS.CSV");
    EXPECT_EQ(lines.size(), c.lines) << c.args[1];
    if (!lines.empty()) {
      EXPECT_EQ(lines[0], c.header) << c.args[1];
    }
    const Stored s = stored("Cust");
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.select, c.select) << c.args[1];
    EXPECT_EQ(s.where, c.where) << c.args[1];
    EXPECT_EQ(stored("").select, "Cust");  // the tag moved to it
  }
}

TEST_F(Program, FailuresEndWithANonZeroStatusAndTheirMessageOnStandardError) {
  customers(3);
  store("Cust", "CUS.TPS");
  customers(3, "GONE.TPS");
  store("Gone", "GONE.TPS");  // a table removed after the query was stored
  store("NoDir", "CUS.TPS", "", "", "MISSING\\out.csv");
  fs::remove(dir_ / "GONE.TPS");
  store("Cust", "CUS.TPS");  // the tag on Cust
  const std::string store_before = read(dir_ / "QMXSETUP.TPS");

  Outcome r = run({"--auto=1", "--query=Nope", "--select=CUS:NAME"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err, "Top Speed Quillomar Ver.1.01: No query named \"Nope\" is stored\n");
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "CUS.CSV"));  // the query saved last was not run in its place
  EXPECT_EQ(read(dir_ / "QMXSETUP.TPS"), store_before);  // nothing saved

  r = run({"--auto=1", "--query=Gone"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(" OPEN(): "), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

  r = run({"--auto=1", "--query=NoDir"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("OPEN()"), std::string::npos) << r.err;

  r = run({"--auto=1", "--query=Cust"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(Program, WithoutAnUnattendedRunItPrintsHowToRunAndEnds) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"\\query=Cust"},
                                               std::vector<std::string>{"\\auto=256"}, std::vector<std::string>{"--auto=yes"},
                                               std::vector<std::string>{"auto=1"}}) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: quillomar"), std::string::npos);
    EXPECT_NE(r.err.find("--auto=1"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir_ / "QMXSETUP.TPS"));
  EXPECT_FALSE(fs::exists(dir_ / "quillomar.INI"));
}

TEST_F(Program, TheUnattendedRunLeavesTheIniFileAsItWas) {
  customers(3);
  store("Cust", "CUS.TPS");
  const std::string ini = "[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=10\r\nYPos=20\r\nWidth=600\r\nHeight=450\r\n";
  write(dir_ / "quillomar.INI", ini);
  const Outcome r = run({"\\auto=1", "\\query=Cust"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read(dir_ / "quillomar.INI"), ini);
  EXPECT_EQ(csv("OUT/CUS.CSV").size(), 4u);
}

// Every file under the scratch folder, with its bytes (a folder, FIFO or
// link by its kind alone): what a run must leave as it was.
std::map<std::string, std::string> everything_under(const fs::path& root) {
  std::map<std::string, std::string> seen;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::file_type type = it->symlink_status().type();
    const std::string key = fs::relative(it->path(), root).string();
    if (type == fs::file_type::regular) {
      std::ifstream in(it->path(), std::ios::binary);
      seen[key] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      seen[key] = "<kind " + std::to_string(static_cast<int>(type)) + ">";
    }
    if (type == fs::file_type::symlink) it.disable_recursion_pending();
  }
  return seen;
}

TEST_F(Program, ATableNamedLikeAUsersFileExportsBesideItAsACsv) {
  // A stored query anyone could hand over: its input is a table named
  // .bashrc, its output a home folder that has a .bashrc of its own.
  fs::create_directories(dir_ / "data");
  fs::create_directories(dir_ / "home");
  customers(3, "data/.bashrc");
  store("Rc", "data\\.bashrc", "", "", "home\\");
  const std::string rc = "alias ll='ls -l'\n";
  write(dir_ / "home" / ".bashrc", rc);
  const Outcome r = run({"--auto=1", "--query=Rc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read(dir_ / "home" / ".bashrc"), rc);
  EXPECT_EQ(csv("home/.bashrc.CSV").size(), 4u);
}

TEST_F(Program, WhatIsNotACsvFileUnderTheCsvsNameStaysAndTheRunFails) {
  customers(5);
  store("Cust", "CUS.TPS");
  const fs::path target = dir_ / "OUT" / "CUS.CSV";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"an empty folder", [&] { fs::create_directory(target); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0); }},
      {"a link to a device", [&] { fs::create_symlink("/dev/null", target); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const auto before = everything_under(dir_);
    const Outcome r = run({"--auto=1", "--query=Cust"});  // a FIFO must not hold it
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, "5 OPEN(): Access Denied OUT\\CUS.CSV\n");
    auto after = everything_under(dir_);
    after.erase("QMXSETUP.TPS");  // the query is saved at the close, as after every run
    auto expected = before;
    expected.erase("QMXSETUP.TPS");
    EXPECT_EQ(after, expected);
    fs::remove(target);
  }
}

TEST_F(Program, AnOutputPathLongerThanItsTextIsRefusedNotCut) {
  customers(3);
  // A folder that makes the CSV's path one character longer than it may be.
  std::string folder(256 - runtime_dir().size() - std::string("\\\\CUS.CSV").size(), 'f');
  fs::create_directories(dir_ / folder);
  const std::string full = runtime_dir() + "\\" + folder + "\\CUS.CSV";
  ASSERT_EQ(full.size(), 256u);
  write(dir_ / folder / "CUS.CS", "someone's");  // the cut path
  store("Long", "CUS.TPS", "", "", runtime_dir() + "\\" + folder + "\\");
  const Outcome r = run({"--auto=1", "--query=Long"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err, "45 OPEN(): The output file's path is longer than 255 characters: " + full + "\n");
  EXPECT_EQ(read(dir_ / folder / "CUS.CS"), "someone's");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / folder), fs::directory_iterator()), 1);
}

TEST_F(Program, ABareOutputNameIsAFileInTheWorkingDirectory) {
  customers(3);
  store("Bare", "CUS.TPS", "", "", "result.csv");
  // Nothing is written at the root of the file system (as the super-user
  // could), under either name.
  const bool root_had[] = {fs::exists("/result.CSV"), fs::exists("/CUS.CSV")};
  const Outcome r = run({"--auto=1", "--query=Bare"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(csv("result.CSV").size(), 4u);
  EXPECT_EQ(fs::exists("/result.CSV"), root_had[0]);
  EXPECT_EQ(fs::exists("/CUS.CSV"), root_had[1]);
}

TEST_F(Program, AWorkingDirectoryDeeperThanItsTextEndsTheProgram) {
  customers(3);
  store("Cust", "CUS.TPS");
  // A folder whose path is longer than 255 characters, beside one that its
  // cut path would name, which holds a store of its own.
  std::string deep_name(300 - runtime_dir().size(), 'd');
  const fs::path deep = dir_ / deep_name.substr(0, 150) / deep_name.substr(150);
  fs::create_directories(deep);
  const std::size_t cut = 255 - runtime_dir().size() - 1 - 150 - 1;
  const fs::path cut_folder = dir_ / deep_name.substr(0, 150) / deep_name.substr(150, cut);
  fs::create_directories(cut_folder);
  fs::copy_file(dir_ / "QMXSETUP.TPS", cut_folder / "QMXSETUP.TPS");
  fs::copy_file(dir_ / "CUS.TPS", cut_folder / "CUS.TPS");
  const auto before = everything_under(dir_);

  const Outcome r = run_in(deep, {"--auto=1", "--query=Cust"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("The working directory's path is longer than 255 characters: "), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(everything_under(dir_), before);  // no store made, no CSV written anywhere
}

// Two scheduled runs whose queries write the same CSV, started at once from
// two folders of their own, again and again: every run that ends with status
// 0 leaves the whole CSV, and a run that met the other one says so.
TEST_F(Program, TwoRunsIntoTheSameCsvNeverMixTheirLines) {
  customers(3000);
  for (const char* folder : {"a", "b"}) {
    fs::create_directories(dir_ / folder);
    fs::current_path(dir_ / folder);
    store("Same", runtime_dir() + "\\CUS.TPS", "", "", runtime_dir() + "\\OUT\\");
  }
  fs::current_path(dir_);
  ASSERT_EQ(run_in(dir_ / "a", {"--auto=1", "--query=Same"}).status, 0);
  const std::string whole = read(dir_ / "OUT" / "CUS.CSV");
  ASSERT_EQ(qm_test::crlf_lines(whole).size(), 3001u);

  constexpr int kTrials = 50;
  int both_whole = 0, one_failed = 0, both_failed = 0;
  std::map<std::string, int> captions;  // of the messages shown, e.g. "89 OPEN()"
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    const pid_t first = start({"--auto=1", "--query=Same"}, dir_ / "a", 1);
    const pid_t second = start({"--auto=1", "--query=Same"}, dir_ / "b", 2);
    const Outcome a = finish(first, 1), b = finish(second, 2);
    const std::string written = read(dir_ / "OUT" / "CUS.CSV");
    for (const Outcome* o : {&a, &b}) {
      if (o->status == 0) {
        EXPECT_EQ(o->err, "");
      } else {
        EXPECT_NE(o->err.find("OUT\\CUS.CSV"), std::string::npos) << o->err;  // the message names the file
        std::istringstream lines(o->err);
        for (std::string line; std::getline(lines, line);) ++captions[line.substr(0, line.find(": "))];
      }
    }
    if (a.status == 0 || b.status == 0) {
      // Whichever ended well, the CSV is the whole export, once.
      EXPECT_EQ(written.size(), whole.size());
      EXPECT_TRUE(written == whole) << "mixed CSV with status 0";
    }
    if (a.status == 0 && b.status == 0) ++both_whole;
    else if (a.status == 0 || b.status == 0) ++one_failed;
    else ++both_failed;
  }
  std::cout << kTrials << " trials: both runs 0 with the whole CSV " << both_whole << ", one run reported a failure "
            << one_failed << ", both reported one " << both_failed << "; messages:";
  for (const auto& [caption, n] : captions) std::cout << " " << caption << " x" << n;
  std::cout << "\n";
}

}  // namespace
