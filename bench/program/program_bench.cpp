// The whole program's unattended export, from process start to exit:
// quillomar '\auto=1' '\query=Big' over a table of 10 fields
// (bench/support/large_table.h), the query stored beforehand by the program's
// own store, beside the floor it cannot go below: a bare loop that writes the
// same bytes the way the export writes its output (the first write removes and
// creates the file, then every write opens it for writing with all access
// denied, appends its pieces of at most 64000 bytes and closes it; a write at
// the first record and at every odd one after it, and one at the end). The
// loop's bytes are the CSV the program wrote, cut at the same points.
//
// Per table size: each round runs the program and then the loop, back to back,
// so both see the same load. Prints the minimum and median of the program's
// time, the loop's, their ratio (the minima's and the median of the rounds'
// own ratios), the program's records/s and its peak resident memory (the
// child's maximum resident set as the kernel counts it).
// Usage: program_bench [--runs N] [rows ...]   (default: 3 runs of 1000000 and 5000000)
// After the sizes it runs the same export in this process through ExportTable
// alone, for the rate the program must reach (skipped with --no-engine).
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/large_table.h"
#include "bench/support/peak_memory.h"
#include "engine/engine_state.h"
#include "engine/export_run.h"
#include "globals/globals.h"
#include "globals/services.h"
#include "platform/files/dos_file.h"
#include "platform/files/paths.h"
#include "platform/runtime/runtime.h"
#include "platform/window/window.h"
#include "shell/main_locals.h"
#include "shell/main_window_def.h"
#include "shell/saved_queries.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr bench::LargeTable kPeople{"PRE", "BORN", 1950, 60};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The query "Big" on the table, stored as the main window stores one.
void store_query(const std::string& table) {
  // Inside the program's own frame, in place of its main window.
  runtime::run(shell::Program([&] {
    globals::GLO_WorkingDir = files::longpath();
    globals::GLO_INPUTTPSLOCATION = table;
    globals::GLO_OUTPUTCSVLOCATION = "OUT\\";
    engine::ExportTable("1", globals::GLO_INPUTTPSLOCATION.view());
    globals::GLO_QUERYNAME = "Big";
    shell::MainLocals m;
    m.FieldListPresent = 1;
    shell::SaveQuery(m);
  }));
  engine::reset();
}

struct ProgramRun {
  double seconds = 0;
  int status = 0;
  long peak_kib = 0;
};

long resident_at_fork = 0;  // KiB

ProgramRun run_program(const fs::path& dir) {
  // The child counts the pages it is forked with in its peak until it execs:
  // whatever this process freed goes back to the system first.
  malloc_trim(0);
  resident_at_fork = bench::resident_kib();
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(QM_PROGRAM, QM_PROGRAM, "\\auto=1", "\\query=Big", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  ProgramRun run;
  run.seconds = seconds_since(start);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  run.peak_kib = usage.ru_maxrss;  // KiB on Linux
  return run;
}

// The CSV in memory the children never see: a forked child would otherwise
// count these pages in its resident set, and the program's peak would carry
// the bench's copy of its output.
class HeldBytes {
 public:
  explicit HeldBytes(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0) fail(file);
    size_ = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, std::max<std::size_t>(size_, 1), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) fail(file);
    ::madvise(p, std::max<std::size_t>(size_, 1), MADV_DONTFORK);
    data_ = static_cast<char*>(p);
    for (std::size_t done = 0; done < size_;) {
      const ssize_t n = ::read(fd, data_ + done, size_ - done);
      if (n <= 0) fail(file);
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  ~HeldBytes() { ::munmap(data_, std::max<std::size_t>(size_, 1)); }
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;
  std::string_view view() const { return {data_, size_}; }

 private:
  [[noreturn]] static void fail(const fs::path& file) {
    std::fprintf(stderr, "cannot hold %s in memory\n", file.c_str());
    std::exit(1);
  }
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// The pieces of the output as the program writes them: the first write at the
// first record carries nothing; the write at each later odd record carries
// what came since the write before (the header line and the lines of the
// first two records, then two lines each); the last write the rest.
std::vector<std::string_view> write_pieces(std::string_view csv, std::uint32_t rows) {
  std::vector<std::string_view> pieces;
  pieces.reserve(rows / 2 + 2);
  std::size_t pending = 0, at = 0;
  const auto next_line = [&] {
    const std::size_t end = csv.find("\r\n", at);
    at = end == std::string_view::npos ? csv.size() : end + 2;
  };
  next_line();  // the header line
  for (std::uint32_t record = 1; record <= rows; ++record) {
    if (record % 2 == 1) {
      pieces.push_back(csv.substr(pending, at - pending));
      pending = at;
    }
    next_line();
  }
  pieces.push_back(csv.substr(pending));
  return pieces;
}

void must(bool ok, const char* what) {
  if (ok) return;
  std::perror(what);
  std::exit(1);
}

// Locks taken by something else on the machine (a file indexer, say) would
// end the loop; it waits for them instead, and counts them.
long busy_locks = 0;
void lock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    must(errno == EWOULDBLOCK || errno == EINTR, "lock");
    ++busy_locks;
  }
}

// The output's write pattern alone, with the same system calls the program's
// file layer makes (see platform/files/os_file.cpp): remove (open, lock test,
// close, unlink) and create (open, lock test, truncate, close) once, then for
// each write open for appending, take the whole-file lock, append in pieces
// of at most one record, close.
double bare_write_pattern(const fs::path& file, const std::vector<std::string_view>& pieces) {
  const auto start = Clock::now();
  const char* path = file.c_str();
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    lock(fd);
    ::flock(fd, LOCK_UN);
    ::close(fd);
  }
  ::unlink(path);
  fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  must(fd >= 0, "create");
  lock(fd);
  ::flock(fd, LOCK_UN);
  must(::ftruncate(fd, 0) == 0, "truncate");
  ::close(fd);
  for (std::string_view piece : pieces) {
    fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    must(fd >= 0, "open");
    lock(fd);
    while (!piece.empty()) {
      const std::size_t n = std::min(piece.size(), files::DosFile::kRecordSize);
      must(::write(fd, piece.data(), n) == static_cast<ssize_t>(n), "write");
      piece.remove_prefix(n);
    }
    must(::close(fd) == 0, "close");
  }
  return seconds_since(start);
}

bool same_bytes(const fs::path& file, std::string_view expected) {
  const HeldBytes written(file);
  return written.view() == expected;
}

// The same export in this process, through ExportTable alone, on a hidden
// main window as the unattended run has it.
double engine_seconds(const std::string& table) {
  engine::reset();
  globals::AutoMode = 1;
  globals::GLO_WorkingDir = files::longpath();
  globals::GLO_OUTPUTCSVLOCATION = "OUT\\ENGINE.CSV";
  globals::GLO_INPUTTPSLOCATION = table;
  window::Window w(shell::MainWindowDef());
  w.set_property(window::PROP_Hide, 1);
  w.open();
  const auto start = Clock::now();
  engine::ExportTable("", globals::GLO_INPUTTPSLOCATION.view());
  const double s = seconds_since(start);
  w.close();
  engine::reset();
  return s;
}

double load_average() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

bool measure(std::uint32_t rows, int runs) {
  const fs::path table = bench::large_table(kPeople, rows);
  const fs::path dir = table.parent_path();
  fs::create_directories(dir / "OUT");
  fs::current_path(dir);
  fs::remove(dir / "QMXSETUP.TPS");
  store_query(table.filename().string());
  const fs::path csv = dir / "OUT" / (table.stem().string() + ".CSV");
  const fs::path floor_csv = dir / "OUT" / "FLOOR.CSV";

  std::vector<double> program, bare, ratio, peak_mib;
  bool ok = true;
  int failed = 0;
  for (int i = 0; i < runs; ++i) {
    const ProgramRun run = run_program(dir);
    if (run.status != 0) {
      // Another process on the machine may hold a lock on the output for a
      // moment (the program then says so and fails, as it must): that round
      // is run again, a few times at most.
      std::printf("  the program ended with status %d; the round is run again\n", run.status);
      if (++failed > runs) return false;
      --i;
      continue;
    }
    const HeldBytes output(csv);
    const std::vector<std::string_view> pieces = write_pieces(output.view(), rows);
    const double floor = bare_write_pattern(floor_csv, pieces);
    if (i == 0 && !same_bytes(floor_csv, output.view())) {
      std::printf("the bare loop wrote other bytes than the program\n");
      ok = false;
    }
    program.push_back(run.seconds);
    bare.push_back(floor);
    ratio.push_back(run.seconds / floor);
    peak_mib.push_back(static_cast<double>(run.peak_kib) / 1024);
    std::printf("  round %d: program %.3f s, bare write pattern %.3f s (%zu writes), ratio %.3f, peak %.1f MiB, load %.2f\n",
                i + 1, run.seconds, floor, pieces.size() + 1, run.seconds / floor, peak_mib.back(), load_average());
    std::fflush(stdout);
  }
  fs::remove(floor_csv);
  if (busy_locks > 0) std::printf("  (the bare loop found the lock taken %ld times and waited)\n", busy_locks);
  std::printf("%u records of 10 fields, CSV %llu bytes, %d rounds:\n", rows,
              static_cast<unsigned long long>(fs::file_size(csv)), runs);
  std::printf("  whole program, unattended: min %.3f s, median %.3f s (%.0f records/s at the min, %.0f at the median)\n",
              minimum(program), median(program), rows / minimum(program), rows / median(program));
  std::printf("  bare write pattern:        min %.3f s, median %.3f s\n", minimum(bare), median(bare));
  std::printf("  program / bare: %.3f of the minima, median of the rounds' ratios %.3f (min %.3f)\n",
              minimum(program) / minimum(bare), median(ratio), minimum(ratio));
  std::printf("  program's peak resident memory: min %.1f MiB, median %.1f MiB, max %.1f MiB (this process at the last fork: %.1f MiB)\n",
              minimum(peak_mib), median(peak_mib), *std::max_element(peak_mib.begin(), peak_mib.end()),
              static_cast<double>(resident_at_fork) / 1024);
  std::fflush(stdout);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  bool engine_too = true;
  std::vector<std::uint32_t> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-engine") {
      engine_too = false;
    } else {
      sizes.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
    }
  }
  if (sizes.empty()) sizes = {1000000, 5000000};
  std::printf("load average at start: %.2f\n", load_average());
  bool ok = true;
  for (std::uint32_t rows : sizes) ok = measure(rows, runs) && ok;
  if (engine_too) {
    // Last: what it leaves in this process's heap no child inherits then.
    const std::uint32_t rows = sizes.front();
    const fs::path table = bench::large_table(kPeople, rows);
    fs::current_path(table.parent_path());
    const double engine = engine_seconds(table.filename().string());
    std::printf("ExportTable alone in process, %u records: %.3f s, %.0f records/s\n", rows, engine, rows / engine);
  }
  return ok ? 0 : 1;
}
