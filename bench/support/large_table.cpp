/*
 * Builds the benchmark tables on demand. layout declares the ten fields through the fixture
 * builder, fill writes record i's bytes at fixed offsets, and large_table has a forked child write
 * the file while the parent waits and caches the path under the file's name. scratch_dir picks the
 * folder: QM_BENCH_DIR when set and non-empty, otherwise one Scratch folder for the process,
 * removed when that static is destroyed at exit.
 */
#include "bench/support/large_table.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "platform/tps/file_builder.h"
#include "platform/tps/fixture.h"

namespace bench {

namespace {

namespace fs = std::filesystem;
using tps::fixture::Type;

class Scratch {
 public:
  Scratch() {
    std::random_device random;
    // The pid and a random number keep the folders of different processes apart.
    path_ = fs::temp_directory_path() /
            ("qm_bench_" + std::to_string(::getpid()) + "_" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

tps::TableDef layout(const LargeTable& table) {
  tps::fixture::File file;
  auto& t = file.table(table.prefix);
  t.field("NUMBER", Type::Long)
      .field("NAME", Type::String, 20)
      .field(table.date_label, Type::Date)
      .field("AT", Type::Time)
      .field("BALANCE", Type::Decimal, 9, 2)
      .field("CITY", Type::CString, 30)
      .field("VISITS", Type::Short)
      .field("RATE", Type::Real)
      .field("STATUS", Type::Byte)
      .field("NOTE", Type::String, 22);
  tps::TableDef def = t.definition();
  const tps::FieldDef& last = def.fields.back();
  // fill puts NOTE at 78 for 22 bytes, so a layout with the same offsets gives a record length of
  // 100.
  def.record_length = static_cast<std::uint16_t>(last.offset + last.length);
  return def;
}

void put(std::string& record, std::size_t at, const void* value, std::size_t n) {
  std::memcpy(record.data() + at, value, n);
}

void fill(std::string& record, const LargeTable& table, std::uint32_t i) {
  static const char* cities[] = {"Paris", "Amsterdam", "Lisboa", "Zagreb", "Oslo"};
  // Each call re-zeroes all 100 bytes, so bytes left unwritten are zero and CITY stays
  // NUL-terminated.
  record.assign(100, '\0');
  const std::int32_t number = static_cast<std::int32_t>(i);
  put(record, 0, &number, 4);
  // The product wraps modulo 2^32. For example, i = 1 gives "Customer 435761", and no name exceeds
  // the 20 bytes.
  const std::string name = "Customer " + std::to_string(i * 2654435761u % 1000000);
  std::memset(record.data() + 4, ' ', 20);
  put(record, 4, name.data(), name.size());
  const std::uint32_t year = static_cast<std::uint32_t>(table.first_year) + i % static_cast<std::uint32_t>(table.years);
  // The bytes are the day, the month, then the year low byte first. For example, i = 30 with
  // first_year 2000 and 5 years gives 3, 7, 2000.
  const unsigned char date[4] = {static_cast<unsigned char>(1 + i % 28), static_cast<unsigned char>(1 + i % 12),
                                 static_cast<unsigned char>(year & 0xFF), static_cast<unsigned char>(year >> 8)};
  put(record, 24, date, 4);
  // For example, i = 3725 gives the bytes 25, 5, 2, 1.
  const unsigned char at[4] = {static_cast<unsigned char>(i % 100), static_cast<unsigned char>(i % 60),
                               static_cast<unsigned char>(i / 60 % 60), static_cast<unsigned char>(i / 3600 % 24)};
  put(record, 28, at, 4);
  const std::string balance = tps::fixture::decimal_bytes(std::to_string(i % 100000) + ".25", 9, 2);
  put(record, 32, balance.data(), balance.size());
  const char* city = cities[i % 5];
  put(record, 37, city, std::strlen(city));
  const std::int16_t visits = static_cast<std::int16_t>(i % 1000);
  put(record, 67, &visits, 2);
  const double rate = 0.125 * (i % 64);
  put(record, 69, &rate, 8);
  record[77] = static_cast<char>(i % 3);
  std::memset(record.data() + 78, ' ', 22);
  // This includes record 0.
  if (i % 7 == 0) put(record, 78, "call before noon", 16);
}

}  // namespace

const fs::path& scratch_dir() {
  // The environment is read once, and an empty value counts as unset.
  static const fs::path kept = [] {
    const char* dir = std::getenv("QM_BENCH_DIR");
    return dir != nullptr && *dir != '\0' ? fs::absolute(dir) : fs::path();
  }();
  if (!kept.empty()) {
    fs::create_directories(kept);
    return kept;
  }
  // Scratch is constructed only when no kept folder is named.
  static Scratch scratch;
  return scratch.path();
}

const fs::path& large_table(const LargeTable& table, std::uint32_t rows) {
  // Map nodes do not move, so the returned references stay valid across later calls.
  static std::map<std::string, fs::path> built;
  const std::string name = table.prefix + std::to_string(rows) + ".TPS";
  if (auto found = built.find(name); found != built.end()) return found->second;
  const fs::path file = scratch_dir() / name;  // the folder is made here, in the parent
  // A kept folder's table of the same name was written by an earlier run.
  if (std::getenv("QM_BENCH_DIR") != nullptr && fs::exists(file)) return built.emplace(name, file).first->second;
  // Stdio buffers are flushed before the fork so the child cannot write them a second time.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    tps::FileBuilder builder;
    const std::size_t index = builder.add_table(layout(table));
    std::string record;
    for (std::uint32_t i = 0; i < rows; ++i) {
      fill(record, table, i);
      // When add_row returns 0 the loop stops, and the rows added so far are written.
      if (builder.add_row(index, record) == 0) break;
    }
    const bool ok = builder.write(file);
    if (!ok) std::fprintf(stderr, "writing %s: %s\n", file.c_str(), builder.error().c_str());
    ::_exit(ok ? 0 : 1);  // no exit handlers: the scratch folder belongs to the parent
  }
  int status = 0;
  // Any of these ends the process: a failed fork, a failed wait, a child that did not exit
  // normally, or a nonzero exit status.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the %u record table could not be written\n", rows);
    std::exit(1);
  }
  // The path is cached only after the child has reported success.
  return built.emplace(name, file).first->second;
}

}  // namespace bench
