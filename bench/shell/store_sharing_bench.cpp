// Several programs on one QMXSETUP.TPS, run once and reported (not a Google
// Benchmark): first `pairs` pairs of unattended runs of two stored queries
// started at the same moment in one folder, each with a new SELECT; then
// `kills` runs killed at random moments while they save into a store of
// 1,000 queries. Prints what was lost, the exit statuses, where the tag is,
// and the temporary files the kills left and the next run removed.
// Usage: store_sharing_bench [pairs] [kills] (default 200 200).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/shell/shell_scratch.h"
#include "platform/tps/fixture.h"
#include "platform/tps/keyed_table.h"
#include "tests/process/program_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Row {
  std::string name;
  int tag = 0;
  std::string select;
};

// The store as another program reads it; empty with ok false when it does not open.
std::vector<Row> rows(const fs::path& store, bool& ok) {
  std::vector<Row> all;
  tps::KeyedTable t;
  ok = t.open(store) == 0;
  if (!ok) return all;
  t.set();
  while (t.next() == 0) {
    const std::string& r = t.buffer();
    all.push_back({std::string(r.c_str() + 5), static_cast<unsigned char>(r[4]),
                   t.blob_read(shell::QMX_SELECT, 0, t.blob_size(shell::QMX_SELECT) - 1)});
  }
  t.close();
  return all;
}

int temporary_files(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind("QMXSETUP.TPS.~", 0) == 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 200;
  const int kills = argc > 2 ? std::atoi(argv[2]) : 200;
  bench::ShellScratch scratch("qm-sharing-bench-");
  const fs::path dir = scratch.dir(), store = scratch.store_file();
  {
    tps::fixture::File file;
    auto& t = file.table("CUS");
    t.field("CODE", tps::fixture::Type::Long).field("NAME", tps::fixture::Type::String, 20);
    for (int i = 1; i <= 5; ++i) t.row().set("CODE", i).set("NAME", "Name " + std::to_string(i));
    file.write(dir / "CUS.TPS");
  }
  fs::create_directories(dir / "A");
  fs::create_directories(dir / "B");
  const std::string fields = "CUS:CODE|LONG|||||1|*CUS:NAME|STRING|||||2|*";
  bench::write_queries(
      2, [](int i) { return bench::StoredQuery{i == 0 ? "A" : "B", i == 1, i == 0 ? "A\\" : "B\\"}; }, "CUS.TPS",
      "", "", fields);

  int lost = 0, failed_runs = 0, bad_tags = 0;
  auto started = Clock::now();
  for (int i = 1; i <= pairs; ++i) {
    const std::string a = "CUS:CODE, A" + std::to_string(i), b = "CUS:NAME, B" + std::to_string(i);
    process_test::Run first(dir, {"--auto=1", "--query=A", "--select=\"" + a + "\""}, "a");
    process_test::Run second(dir, {"--auto=1", "--query=B", "--select=\"" + b + "\""}, "b");
    failed_runs += (first.finish().status != 0) + (second.finish().status != 0);
    bool ok = false;
    int tagged = 0;
    for (const Row& r : rows(store, ok)) {
      tagged += r.tag != 0;
      if ((r.name == "A" && r.select != a) || (r.name == "B" && r.select != b)) ++lost;
    }
    bad_tags += tagged != 1;
  }
  const double pair_seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::printf("%d pairs started together: %d new SELECTs lost, %d runs with a non-zero status, "
              "%d times the tag not on exactly one record (%.1f s)\n",
              pairs, lost, failed_runs, bad_tags, pair_seconds);

  bench::write_queries(
      1000, [](int i) { return bench::StoredQuery{"Q" + std::to_string(i), false, "A\\"}; }, "CUS.TPS",
      std::string(2000, 's'), std::string(500, 'w'), fields);
  bool ok = false;
  const std::size_t before = rows(store, ok).size();
  // How long a whole run takes here (the quickest of a few), so the kills fall over its save.
  auto whole = std::chrono::microseconds::max();
  for (int i = 0; i < 5; ++i) {
    started = Clock::now();
    process_test::Run(dir, {"--auto=1", "--query=Q500", "--select=CUS:CODE"}).finish();
    whole = std::min(whole, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started));
  }
  std::mt19937 random(std::random_device{}());
  int unopened = 0, short_stores = 0, temporaries = 0, temporaries_left = 0, saved = 0;
  for (int i = 0; i < kills; ++i) {
    const std::string select = "CUS:NAME, CUS:CODE, " + std::to_string(i);
    {
      process_test::Run run(dir, {"--auto=1", "--query=Q500", "--select=\"" + select + "\""});
      // From a third of a whole run to past its end: the save is its last part.
      std::this_thread::sleep_for(std::chrono::microseconds(whole.count() / 3 + random() % (whole.count() * 8 / 10 + 1)));
      run.kill_now();
      run.finish();
    }
    // Counted before this program's own open of the store clears them.
    temporaries += temporary_files(dir);
    const std::vector<Row> all = rows(store, ok);
    const std::size_t now = all.size();
    for (const Row& r : all) saved += r.name == "Q500" && r.select == select;
    unopened += !ok;
    short_stores += ok && now < before;
  }
  process_test::Run(dir, {"--auto=1", "--query=Q500", "--select=CUS:CODE"}).finish();
  temporaries_left = temporary_files(dir);
  std::printf("%d runs killed at random moments (a whole run %.1f ms) saving into %zu queries: "
              "%d ended their save before the kill; the store failed to open %d times, lost queries %d times; "
              "temporary files seen after the kills %d, %d after the next run\n",
              kills, whole.count() / 1000.0, before, saved, unopened, short_stores, temporaries, temporaries_left);
  return lost || failed_runs || bad_tags || unopened || short_stores || temporaries_left ? 1 : 0;
}
