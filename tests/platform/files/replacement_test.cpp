// The lock of a shared file and the rewrite through a new image: another
// thread (as another program) waits and gives up with 32, a lock file left
// behind is not a held lock, and a replacement that fails at any step leaves
// the old file and no temporary file.
#include "platform/files/replacement.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/platform/files/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Shared : public ScratchDir {
 protected:
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(dir_)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
  // Another thread's attempt, as another program's.
  static int elsewhere(const fs::path& path, std::chrono::milliseconds wait) {
    int rc = -1;
    std::thread([&] {
      files::StoreLock other;
      rc = other.acquire(path, wait);
    }).join();
    return rc;
  }
};

TEST_F(Shared, ALockIsHeldUntilReleasedAndALeftLockFileIsNotHeld) {
  const fs::path store = dir_ / "STORE.TPS";
  write(dir_ / "STORE.TPS.LCK", "");  // left by a program that ended
  files::StoreLock lock;
  ASSERT_EQ(lock.acquire(store, 0ms), 0);
  files::StoreLock nested;  // the same thread again: shares it
  EXPECT_EQ(nested.acquire(store, 0ms), 0);
  EXPECT_EQ(elsewhere(store, 50ms), 32);
  nested.release();
  EXPECT_EQ(elsewhere(store, 50ms), 32);
  lock.release();
  EXPECT_EQ(elsewhere(store, 0ms), 0);
  // A folder that is not there has nothing to lock.
  EXPECT_EQ(lock.acquire(dir_ / "missing" / "STORE.TPS", 0ms), 0);
  lock.release();
}

#ifndef _WIN32
TEST_F(Shared, ALockFileThatIsALinkIsRefusedAndAFifoDoesNotHang) {
  fs::create_symlink(dir_ / "elsewhere", dir_ / "LINKED.TPS.LCK");
  files::StoreLock lock;
  EXPECT_EQ(lock.acquire(dir_ / "LINKED.TPS", 0ms), 5);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  ASSERT_EQ(::mkfifo((dir_ / "FIFO.TPS.LCK").c_str(), 0600), 0);
  const int rc = lock.acquire(dir_ / "FIFO.TPS", 0ms);
  EXPECT_TRUE(rc == 0 || rc == 5) << rc;
}
#endif

TEST_F(Shared, AReplacementFailingAtAnyStepKeepsTheOldFile) {
  const fs::path file = dir_ / "STORE.TPS";
  write(file, "old");
  struct Case {
    const char* what;
    files::WriteFaults fault;
  };
  const Case cases[] = {{"first write", {.fail_write = 1}}, {"second write", {.fail_write = 2}},
                        {"flush", {.fail_sync = true}},     {"close", {.fail_close = true}},
                        {"rename", {.fail_rename = true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files::write_faults() = c.fault;
    std::error_code ec;
    {
      // A writer that meets a failed write gives up; the new image goes with it.
      files::Replacement r;
      ec = r.begin(file);
      if (!ec) ec = r.write_at(0, "new", 3);
      if (!ec) ec = r.write_at(3, " image", 6);
      if (!ec) ec = r.commit();
    }
    files::write_faults() = {};
    EXPECT_TRUE(ec);
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"STORE.TPS"});
  }
  files::Replacement r;
  ASSERT_FALSE(r.begin(file));
  ASSERT_FALSE(r.write_at(0, "new", 3));
  ASSERT_FALSE(r.commit());
  EXPECT_EQ(read(file), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"STORE.TPS"});
}

}  // namespace
