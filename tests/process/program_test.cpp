// The built program as a script runs it: in a scratch folder, with switches,
// its standard error and exit status read back, and the CSV, QMXSETUP.TPS
// and quillomar.INI it leaves behind.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/shell/shell_scratch.h"
#include "engine/engine_state.h"
#include "engine/export_run.h"
#include "globals/globals.h"
#include "globals/services.h"
#include "platform/files/paths.h"
#include "platform/tps/fixture.h"
#include "platform/tps/keyed_table.h"
#include "platform/runtime/runtime.h"
#include "shell/main_locals.h"
#include "shell/saved_queries.h"
#include "shell/startup.h"
#include "tests/platform/files/scratch_dir.h"
#include "tests/process/program_support.h"
#include "tests/support/csv.h"

namespace {

namespace fs = std::filesystem;
using tps::fixture::Type;

using process_test::Outcome;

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

#ifdef _WIN32
  // The program's text output with "\n" line ends: the C runtime writes
  // each as "\r\n", as a console expects.
  static std::string lines_as_written(std::string text) {
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
    return text;
  }

  // One argument as the C runtime's command-line parser gives it back:
  // quoted when it holds a blank or a double quote, a double quote and the
  // backslashes before one escaped.
  static std::wstring quoted(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
    std::wstring q = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : a) {
      if (c == L'\\') {
        ++slashes;
        continue;
      }
      q.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
      slashes = 0;
      q += c;
    }
    q.append(2 * slashes, L'\\');
    return q + L"\"";
  }
  // Arguments are given as a UTF-8 terminal would pass them.
  static std::wstring wide(const std::string& s) {
    std::wstring w(s.size(), L'\0');
    w.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()))));
    return w;
  }

  // Runs the program in `cwd` with these arguments; one that has not ended
  // within 30 s hangs: it is ended (status 128 + 9, as on Linux).
  Outcome run_in(const fs::path& cwd, const std::vector<std::string>& args) const {
    const fs::path out = dir_ / ".run.stdout", err = dir_ / ".run.stderr";
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto open = [&](const fs::path& p) {
      return CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE o = open(out), e = open(err);
    std::wstring line = quoted(fs::path(QM_PROGRAM).wstring());
    for (const std::string& a : args) line += L" " + quoted(wide(a));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = o;
    si.hStdError = e;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(), &si, &pi);
    CloseHandle(o);
    CloseHandle(e);
    Outcome r;
    r.status = 127;
    if (started) {
      DWORD status = 128 + 9;
      if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(pi.hProcess, &status);
      } else {
        TerminateProcess(pi.hProcess, status);
        WaitForSingleObject(pi.hProcess, INFINITE);
      }
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      r.status = static_cast<int>(status);
    }
    r.out = lines_as_written(read(out));
    r.err = lines_as_written(read(err));
    fs::remove(out);
    fs::remove(err);
    return r;
  }
  // The environment stays the test's own here.
  Outcome run(const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& = {}) const {
    return run_in(dir_, args);
  }
#else
  // Runs the program with these arguments (and these variables set in its
  // environment), in the scratch folder unless told; its output files stay
  // in the scratch folder.
  Outcome run(const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& env = {}) const {
    return process_test::Run(dir_, args, "run", {}, env).finish();
  }
  Outcome run_in(const fs::path& cwd, const std::vector<std::string>& args) const {
    return process_test::Run(cwd, args, "run", {}, {}, dir_).finish();
  }
#endif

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
  // The Linux and the Windows program both write exactly the CSV kept beside
  // this test (written by the program when the example was last made).
  EXPECT_EQ(read(dir_ / "OUT" / "CUSTOMER.CSV"), read(QM_EXAMPLE_CSV));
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
#ifndef _WIN32
      // Each argument is one value, commas and all.
      {{"--auto=1", "--query=Cust", "--select=CUS:CITY,CUS:CODE", "--where=CUS:CODE < 4"}, 4,
       "\"CUS:CODE\",\"CUS:CITY\"", "CUS:CITY,CUS:CODE", "CUS:CODE < 4"},
#endif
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
#ifdef _WIN32
  // The runtime's word rules: unquoted, a comma ends the value, and what
  // follows it is a word that names no switch: refused, nothing run or kept.
  fs::remove(dir_ / "OUT" / "CUS.CSV");
  const Outcome r = run({"--auto=1", "--query=Cust", "--select=CUS:CITY,CUS:CODE"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.find("quillomar: unknown switch \"CUS:CODE\""), 0u) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "CUS.CSV"));
  EXPECT_EQ(stored("Cust").select, "TOP 2 CUS:CODE");
#endif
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

// What follows reads the Linux command line's word rule, POSIX files (FIFOs,
// links, devices, permissions) or runs programs side by side with fork and
// kill; the Windows twins of the command line's tests stand after it.
#ifndef _WIN32
// ---- what a user types is what runs --------------------------------------------------

// A copy of the bundled example: the stored query "Example" on CUSTOMER.TPS.
class TypedCommandLine : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    for (const auto& e : fs::directory_iterator(QM_EXAMPLES_DIR))
      fs::copy(e.path(), dir_ / e.path().filename(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(dir_ / "OUT");
    fs::create_directories(dir_ / "OUT");
  }
};

TEST_F(TypedCommandLine, TheUsageExampleRunsAsPrintedCommasAndAll) {
  const Stored before = stored("Example");
  Outcome r = run({"--auto=1", "--query=Example"});
  ASSERT_EQ(r.status, 0);
  const std::size_t rows = csv("OUT/CUSTOMER.CSV").size();
  ASSERT_GT(rows, 2u);

  r = run({"--auto=1", "--query=Example", "--select=CUS:CODE,CUS:NAME"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto lines = csv("OUT/CUSTOMER.CSV");
  ASSERT_EQ(lines.size(), rows);
  EXPECT_EQ(lines[0], "\"CUS:CODE\",\"CUS:NAME\",\"CUS:BALANCE\"");  // the WHERE's field comes along
  EXPECT_EQ(lines[1], "\"2\",\"Carla Tannery\",\"108.38\"");
  const Stored after = stored("Example");
  EXPECT_EQ(after.select, "CUS:CODE,CUS:NAME");
  EXPECT_EQ(after.where, before.where);
}

TEST_F(TypedCommandLine, AMisspeltSwitchIsRefusedAndNothingIsExportedOrSaved) {
  const std::string store_before = read(dir_ / "QMXSETUP.TPS");
  const Outcome r = run({"--auto=1", "--qurey=Example", "--select=CUS:CODE"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "quillomar: unknown switch \"--qurey=Example\" (the switches are --auto=, --query=, --select= and --where=, "
            "also written with \\, - or /); nothing is exported or saved\n");
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "CUSTOMER.CSV"));
  EXPECT_EQ(read(dir_ / "QMXSETUP.TPS"), store_before);

  // Started to open the window, it is only reported (here, with no display,
  // the usage follows).
  const Outcome interactive = run({"--qurey=Example"});
  EXPECT_EQ(interactive.status, 2);
  EXPECT_EQ(interactive.err.find("quillomar: unknown switch \"--qurey=Example\""), 0u) << interactive.err;
  EXPECT_EQ(interactive.err.find("; nothing is exported"), std::string::npos);
  EXPECT_NE(interactive.err.find("usage: quillomar"), std::string::npos);
  EXPECT_EQ(read(dir_ / "QMXSETUP.TPS"), store_before);
}

TEST_F(TypedCommandLine, BlanksAroundAQueryNameAreNotPartOfIt) {
  Outcome r = run({"--auto=1", "--query=Example "});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto lines = csv("OUT/CUSTOMER.CSV");
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\"CUS:CODE\",\"CUS:NAME\",\"CUS:CITY\",\"CUS:JOINED\",\"CUS:CALLAT\",\"CUS:BALANCE\",\"CUS:LASTORDER\"");
  EXPECT_TRUE(stored("Example").found);
  EXPECT_EQ(stored("").select, "Example");

  // The message quotes the name as it was looked up.
  fs::remove(dir_ / "OUT" / "CUSTOMER.CSV");
  const std::string store_before = read(dir_ / "QMXSETUP.TPS");
  r = run({"--auto=1", "--query=  Nope ", "--where=CUS:CODE > 1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Top Speed Quillomar Ver.1.01: No query named \"Nope\" is stored\n");
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "CUSTOMER.CSV"));
  EXPECT_EQ(read(dir_ / "QMXSETUP.TPS"), store_before);
}

TEST_F(Program, AWhereWithBlanksAndQuotesArrivesWholeAndAnUnbalancedQuoteSwallowsNothing) {
  customers(36);
  customers(3, "OTHER.TPS");
  store("Cust", "CUS.TPS");
  store("Other", "OTHER.TPS");  // carries the tag
  const std::string where = "CUS:CODE > 30 AND CUS:NAME <> 'Ada \"The Boss\" Marlowe'";
  Outcome r = run({"--auto=1", "--query=Cust", "--select=CUS:CODE", "--where=" + where});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  auto lines = csv("OUT/CUS.CSV");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "\"CUS:CODE\",\"CUS:NAME\"");  // the WHERE's field comes along
  EXPECT_EQ(lines[1], "\"31\",\"Name 31\"");
  EXPECT_EQ(lines[6], "\"36\",\"Name 36\"");
  EXPECT_EQ(stored("Cust").select, "CUS:CODE");
  EXPECT_EQ(stored("Cust").where, where);

  // An unbalanced quote stays in its WHERE; the switch after it still names the query.
  fs::remove(dir_ / "OUT" / "CUS.CSV");
  const std::string unbalanced = "CUS:CODE > 33 AND CUS:NAME <> 'Ada \"Boss'";
  r = run({"--auto=1", "--where=" + unbalanced, "--query=Cust"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  lines = csv("OUT/CUS.CSV");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "\"34\",\"Name 34\"");
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "OTHER.CSV"));  // not the tagged query
  EXPECT_EQ(stored("Cust").where, unbalanced);
  EXPECT_EQ(stored("").select, "Cust");
}

TEST_F(Program, ValuesAreTakenIntoTheCodePageAndACharacterItLacksIsRefused) {
  tps::fixture::File file;
  auto& t = file.table("CIT");
  t.field("CODE", Type::Long).field("CITY", Type::String, 20);
  const char* cities[] = {"K\xF6ln", "Bonn", "K\xF6ln", "Caf\xE9 \x80"};
  for (int i = 0; i < 4; ++i) t.row().set("CODE", i + 1).set("CITY", cities[i]);
  file.write(dir_ / "CIT.TPS");
  store("Caf\xE9", "CIT.TPS");
  store("Plain", "CIT.TPS");  // carries the tag

  // UTF-8 typed, Windows-1252 compared and kept.
  Outcome r = run({"--auto=1", "--query=Caf\xC3\xA9", "--select=CIT:CODE,CIT:CITY", "--where=CIT:CITY = 'K\xC3\xB6ln'"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  auto lines = csv("OUT/CIT.CSV");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "\"CIT:CODE\",\"CIT:CITY\"");
  EXPECT_EQ(lines[1], "\"1\",\"K\xF6ln\"");
  EXPECT_EQ(lines[2], "\"3\",\"K\xF6ln\"");
  EXPECT_EQ(stored("Caf\xE9").where, "CIT:CITY = 'K\xF6ln'");
  EXPECT_EQ(stored("").select, "Caf\xE9");

  r = run({"--auto=1", "--query=Caf\xC3\xA9", "--where=CIT:CITY = 'Caf\xC3\xA9 \xE2\x82\xAC'"});
  EXPECT_EQ(r.status, 0);
  lines = csv("OUT/CIT.CSV");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "\"4\",\"Caf\xE9 \x80\"");

  // A character the code page has no byte for: named, and nothing runs.
  fs::remove(dir_ / "OUT" / "CIT.CSV");
  const std::string store_before = read(dir_ / "QMXSETUP.TPS");
  r = run({"--auto=1", "--query=Plain", "--where=CIT:CITY = '\xE2\x9C\x93'"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "quillomar: the switch \"--where\" cannot be taken into the code page (Windows-1252): it holds "
            "\xE2\x9C\x93 (U+2713); nothing is exported or saved\n");
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "CIT.CSV"));
  EXPECT_EQ(read(dir_ / "QMXSETUP.TPS"), store_before);
  // Bytes that are not UTF-8 at all are refused the same way.
  r = run({"--auto=1", "--query=Caf\xE9"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("\"--query\" cannot be taken into the code page (Windows-1252): it holds \\xE9;"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "CIT.CSV"));
  EXPECT_EQ(read(dir_ / "QMXSETUP.TPS"), store_before);
}

TEST_F(Program, ADisplayThatCannotBeOpenedIsNoDisplay) {
  // No X server listens at :987, and no toolkit platform is called so.
  for (const std::pair<std::string, std::string>& env :
       {std::pair<std::string, std::string>{"DISPLAY", ":987"}, {"WAYLAND_DISPLAY", "qm-none-987"},
        {"QT_QPA_PLATFORM", "no-such-platform"}}) {
    const Outcome r = run({"--query=Cust"}, {env, {"XDG_RUNTIME_DIR", dir_.string()}});
    EXPECT_EQ(r.status, 2) << env.first;
    EXPECT_EQ(r.err.find("Top Speed Quillomar Ver.1.01\nusage: quillomar"), 0u) << env.first << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "QMXSETUP.TPS"));
  EXPECT_FALSE(fs::exists(dir_ / "quillomar.INI"));
}

TEST_F(Program, AHostileIniFileNeitherStopsNorBreaksTheUnattendedRun) {
  customers(5);
  store("Cust", "CUS.TPS");
  const fs::path ini = dir_ / "quillomar.INI";
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"a huge sector count", [&] { write(ini, "[__Dont_Touch_Me__]\r\nSectors=2000000000\r\nSectors_7=Main,Window,0\r\n"); }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0); }},
      {"a link to /dev/urandom", [&] { fs::create_symlink("/dev/urandom", ini); }},
      {"binary junk", [&] { write(ini, std::string("\0\xFF[Main\r\n=\x1B\n\n", 12) + std::string(3000, '\x9B')); }},
      {"negative and huge numbers",
       [&] { write(ini, "[Main]\r\nMaximize=No\r\nXPos=-2147483648\r\nYPos=99999999999\r\nWidth=-2147483648\r\nHeight=2147483647\r\n"); }},
  };
  for (const auto& [what, make] : cases) {
    std::error_code ec;
    fs::remove_all(ini, ec);
    fs::remove(dir_ / "OUT" / "CUS.CSV", ec);
    make();
    const auto start = std::chrono::steady_clock::now();
    const Outcome r = run({"--auto=1", "--query=Cust"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << what;
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.err, "") << what;
    const auto lines = csv("OUT/CUS.CSV");
    ASSERT_EQ(lines.size(), 6u) << what;
    EXPECT_EQ(lines[0], "\"CUS:PTR\",\"CUS:CODE\",\"CUS:NAME\",\"CUS:CITY\"") << what;
    EXPECT_TRUE(stored("Cust").found) << what;
  }
  fs::remove_all(ini);
}

TEST_F(Program, TextsFromTheStoreReachTheTerminalEscaped) {
  customers(3);
  // An output folder whose name holds a terminal's retitle and clear sequences.
  store("Cust", "CUS.TPS", "", "", "MISSING\x1B]0;owned\x07\x1B[2J\\");
  const Outcome r = run({"--auto=1", "--query=Cust"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("MISSING\\x1B]0;owned\\x07\\x1B[2J"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "CUS.CSV"));
  const Stored after = stored("Cust");
  EXPECT_TRUE(after.found);
  EXPECT_EQ(after.select, "");
  EXPECT_EQ(after.where, "");
}

TEST_F(Program, SelectAndWhereTextsAreKeptUpTo49999Characters) {
  customers(40);
  store("Cust", "CUS.TPS");
  // Blanks in the middle make the texts long; what ends them shows where they were cut.
  const auto padded = [](const std::string& head, const std::string& tail, std::size_t length) {
    return head + std::string(length - head.size() - tail.size(), ' ') + tail;
  };
  struct Case {
    std::size_t length;
    const char* header;
    std::size_t lines;  // header included
  };
  // SELECT "CUS:CODE, ... CUS:NAME" and WHERE "CUS:CODE ... < 30": at 49,999
  // characters both whole; at 50,000 the last character goes ("CUS:NAM", "< 3").
  const Case cases[] = {{49999, "\"CUS:CODE\",\"CUS:NAME\"", 30}, {50000, "\"CUS:CODE\"", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string select = padded("CUS:CODE,", "CUS:NAME", c.length);
    const std::string where = padded("CUS:CODE", "< 30", c.length);
    fs::remove(dir_ / "OUT" / "CUS.CSV");
    const Outcome r = run({"--auto=1", "--query=Cust", "--select=\"" + select + "\"", "--where=\"" + where + "\""});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);
    const auto lines = csv("OUT/CUS.CSV");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.header);
    EXPECT_EQ(lines.size(), c.lines);
    const Stored s = stored("Cust");
    EXPECT_EQ(s.select.size(), 49999u);
    EXPECT_TRUE(s.select == select.substr(0, 49999)) << "ends with \"" << s.select.substr(s.select.size() - 10) << "\"";
    EXPECT_EQ(s.where.size(), 49999u);
    EXPECT_TRUE(s.where == where.substr(0, 49999)) << "ends with \"" << s.where.substr(s.where.size() - 10) << "\"";
  }
}

// ---- several programs on one store ------------------------------------------------
// Runs started together, killed, or run as another user: POSIX processes.
#ifndef _WIN32

class SharedStore : public Program {
 protected:
  // Every row of the store as (name, tag), read as another program reads it.
  std::vector<std::pair<std::string, int>> rows() const {
    std::vector<std::pair<std::string, int>> all;
    tps::KeyedTable t;
    EXPECT_EQ(t.open(dir_ / "QMXSETUP.TPS"), 0);
    t.set();
    while (t.next() == 0) {
      const std::string& r = t.buffer();
      all.emplace_back(std::string(r.c_str() + 5), static_cast<unsigned char>(r[4]));
    }
    t.close();
    return all;
  }
  int tagged() const {
    int n = 0;
    for (const auto& [name, tag] : rows()) n += tag != 0;
    return n;
  }
  std::vector<std::string> temporary_files() const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("QMXSETUP.TPS.~", 0) == 0) found.push_back(name);
    }
    return found;
  }
};

TEST_F(SharedStore, TwoUnattendedRunsStartedTogetherBothKeepTheirNewSelect) {
  customers(5);
  fs::create_directories(dir_ / "A");
  fs::create_directories(dir_ / "B");
  store("A", "CUS.TPS", "", "", "A\\");
  store("B", "CUS.TPS", "", "", "B\\");
  for (int i = 1; i <= 20; ++i) {
    const std::string a = "CUS:CODE, A" + std::to_string(i), b = "CUS:NAME, B" + std::to_string(i);
    process_test::Run first(dir_, {"--auto=1", "--query=A", "--select=\"" + a + "\""}, "a");
    process_test::Run second(dir_, {"--auto=1", "--query=B", "--select=\"" + b + "\""}, "b");
    const Outcome ra = first.finish(), rb = second.finish();
    EXPECT_EQ(ra.status, 0) << ra.err;
    EXPECT_EQ(rb.status, 0) << rb.err;
    EXPECT_EQ(stored("A").select, a) << "pair " << i;
    EXPECT_EQ(stored("B").select, b) << "pair " << i;
    EXPECT_EQ(tagged(), 1) << "pair " << i;
    if (HasFailure()) break;
  }
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(SharedStore, ARunMeetingTheStoreHeldWaitsForItOrEndsWithItsMessageAfterTheWait) {
  customers(5);
  store("Cust", "CUS.TPS");
  {
    // Held for a moment: the run waits, then exports and saves.
    tps::KeyedTable holder;
    ASSERT_EQ(holder.open(dir_ / "QMXSETUP.TPS"), 0);
    process_test::Run run(dir_, {"--auto=1", "--query=Cust", "--select=CUS:NAME"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(run.running());  // it has been waiting
    holder.close();
    const Outcome r = run.finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(stored("Cust").select, "CUS:NAME");
  }
  {
    // Held for longer than the wait: the run gives up with its message and
    // changes nothing.
    const std::string before = read(dir_ / "QMXSETUP.TPS");
    tps::KeyedTable holder;
    ASSERT_EQ(holder.open(dir_ / "QMXSETUP.TPS"), 0);
    process_test::Run run(dir_, {"--auto=1", "--query=Cust", "--select=CUS:CODE"});
    const auto started = std::chrono::steady_clock::now();
    while (run.running() && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(run.running()) << "still waiting after 60 s";
    holder.close();
    const Outcome r = run.finish();
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err,
              "File Access Error: File QMXSETUP.TPS could not be opened.  Error: File Is Already Locked (32).  Press "
              "OK to end this application\n");
    EXPECT_EQ(read(dir_ / "QMXSETUP.TPS"), before);
    EXPECT_EQ(stored("Cust").select, "CUS:NAME");
  }
}

TEST_F(SharedStore, KilledAtAnyMomentWhileSavingTheStoreStaysWholeAndItsTemporaryFilesGo) {
  customers(5);
  store("Cust", "CUS.TPS");
  with_store([] {
    bench::write_queries(
        1000, [](int i) { return bench::StoredQuery{"Q" + std::to_string(i), false, ""}; }, "CUS.TPS",
        std::string(2000, 's'), std::string(500, 'w'), "CUS:NAME|STRING|||||2|*");
  });
  const std::size_t before = rows().size();
  ASSERT_EQ(before, 1001u);
  // How long a whole run takes here (the quickest of a few), so the kills fall over its save.
  auto whole = std::chrono::microseconds::max();
  for (int i = 0; i < 3; ++i) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run({"--auto=1", "--query=Cust", "--select=CUS:CODE"}).status, 0);
    whole = std::min(whole, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started));
  }
  std::mt19937 random(12345);
  for (int i = 0; i < 30; ++i) {
    process_test::Run run(dir_, {"--auto=1", "--query=Cust", "--select=CUS:NAME, CUS:CODE"});
    // From a third of a whole run to past its end: the save is its last part.
    std::this_thread::sleep_for(std::chrono::microseconds(whole.count() / 3 + random() % (whole.count() * 8 / 10 + 1)));
    run.kill_now();
    run.finish();
    const auto all = rows();
    ASSERT_EQ(all.size(), before) << "kill " << i;
    EXPECT_LE(tagged(), 1) << "kill " << i;
  }
  // The next run that holds the store clears what killed runs left.
  EXPECT_EQ(run({"--auto=1", "--query=Cust", "--select=CUS:CODE"}).status, 0);
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
  EXPECT_EQ(rows().size(), before);
  EXPECT_EQ(tagged(), 1);
}

TEST_F(SharedStore, AStoreTooLargeOrAFieldListNoTableCouldHaveEndsWithMessage26) {
  customers(5);
  store("Cust", "CUS.TPS");
  const fs::path store_file = dir_ / "QMXSETUP.TPS";
  const std::string good = read(store_file);
  // A list of one entry more than a table can have fields, MEMOs and BLOBs.
  with_store([] {
    bench::write_queries(
        1, [](int) { return bench::StoredQuery{"Huge", false, ""}; }, "CUS.TPS", "", "", std::string(131072, '*'));
  });
  Outcome r = run({"--auto=1", "--query=Huge"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err,
            "File Access Error: File QMXSETUP.TPS could not be opened.  Error: the field list of query Huge has 131072 "
            "entries, more than a table can have (TPS-FIELDS).  Press OK to end this application\n");

  // A sparse 64 GB store, and one just over the bound: refused before anything is read.
  for (const std::uintmax_t size : {std::uintmax_t{64} << 30, (std::uintmax_t{256} << 20) + 1}) {
    write(store_file, good);
    fs::resize_file(store_file, size);
    r = run({"--auto=1", "--query=Cust"});
    EXPECT_NE(r.status, 0) << size;
    EXPECT_EQ(r.err.rfind("File Access Error: File QMXSETUP.TPS could not be opened.  Error: the file holds " +
                              std::to_string(size) + " bytes, more than the 268435456 such a table can have",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(fs::file_size(store_file), size);
  }
}

TEST_F(SharedStore, AStoreTheUserMayNotWriteIsRefusedWithItsMessageAndNeverRewritten) {
  // Root writes any file: the program runs as an unprivileged user here.
  const bool root = ::geteuid() == 0;
  if (root && ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "running as root without setpriv to drop it";
  const std::vector<std::string> as_user =
      root ? std::vector<std::string>{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"}
           : std::vector<std::string>{};
  customers(5);
  store("Cust", "CUS.TPS");
  const fs::path store_file = dir_ / "QMXSETUP.TPS";
  fs::permissions(store_file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The folder and its files are the user's to read and write; only the store is not.
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(dir_ / "OUT", fs::perms::all);
  fs::permissions(dir_ / "CUS.TPS", fs::perms::all);
  fs::remove(dir_ / "QMXSETUP.TPS.LCK");
  const std::string before = read(store_file);
  const Outcome r = process_test::Run(dir_, {"--auto=1", "--query=Cust", "--select=CUS:CODE"}, "run", as_user).finish();
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err,
            "File Access Error: File QMXSETUP.TPS could not be opened.  Error: Access Denied (5).  Press OK to end "
            "this application\n");
  EXPECT_EQ(read(store_file), before);
  EXPECT_EQ(fs::status(store_file).permissions(),
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
}

#endif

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
    process_test::Run first(dir_ / "a", {"--auto=1", "--query=Same"}, "1", {}, {}, dir_);
    process_test::Run second(dir_ / "b", {"--auto=1", "--query=Same"}, "2", {}, {}, dir_);
    const Outcome a = first.finish(), b = second.finish();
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

#endif  // !_WIN32

#ifdef _WIN32
TEST_F(Program, SwitchValuesAreTakenInTheCodePageAndACharacterItLacksIsRefused) {
  customers(3);
  store("Caf\xE9", "CUS.TPS");  // "Café" in the system's code page
  store("Other", "CUS.TPS");

  Outcome r = run({"\\auto=1", "\\query=Caf\xC3\xA9"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(csv("OUT/CUS.CSV").size(), 4u);
  EXPECT_EQ(stored("").select, "Caf\xE9");  // the tag moved to it
  fs::remove(dir_ / "OUT" / "CUS.CSV");
  store("Other", "CUS.TPS");
  const std::string tagged_other = read(dir_ / "QMXSETUP.TPS");

  // A Greek capital delta has no byte in the code page: refused, not
  // replaced by a look-alike or a "?".
  r = run({"\\auto=1", "\\query=\xCE\x94" "elta"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "quillomar: the switch \"\\query\" cannot be taken into the code page (Windows-1252): it holds U+0394; "
            "nothing is exported or saved\n");
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "CUS.CSV"));
  EXPECT_EQ(read(dir_ / "QMXSETUP.TPS"), tagged_other);
}
#endif

}  // namespace
