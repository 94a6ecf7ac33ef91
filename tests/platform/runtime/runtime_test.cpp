/*
 * Tests runtime::run, which calls a Program's hooks in a fixed order and returns 0, and
 * runtime::Threaded<T>, which holds one T per thread. runtime::thread() numbers the main thread 1
 * and each other thread above 1. A Threaded instance is made on first use or by create(), or by a
 * given factory, and ends when its thread ends or through destroy().
 */
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Runtime, RunsTheProgramsOperationsInTheirOrder) {
  std::vector<std::string> log;
  // Each step logs its name with the number of the thread that runs it, so the log shows both the
  // order and that every hook ran on thread 1.
  auto step = [&](std::string name) { return [&log, name] { log.push_back(name + ":" + std::to_string(runtime::thread())); }; };
  runtime::Program p;
  p.thread_files_init = step("ThreadFilesInit");
  p.global_data_init = step("GlobalDataInit");
  p.thread_data_init = step("ThreadDataInit");
  p.main = step("Main");
  // Module hooks run in list order, between main and ThreadDataKill.
  p.module_thread_kills = {step("ModuleA"), step("ModuleB")};
  p.thread_data_kill = step("ThreadDataKill");
  p.global_data_kill = step("GlobalDataKill");
  EXPECT_EQ(runtime::run(p), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"ThreadFilesInit:1", "GlobalDataInit:1", "ThreadDataInit:1", "Main:1",
                                           "ModuleA:1", "ModuleB:1", "ThreadDataKill:1", "GlobalDataKill:1"}));

  // A Program with only main set still runs and returns 0, so unset hooks are skipped.
  runtime::Program only_main;
  bool ran = false;
  only_main.main = [&] { ran = true; };
  EXPECT_EQ(runtime::run(only_main), 0);
  EXPECT_TRUE(ran);
}

struct Counted {
  // Counts live instances across all threads; the other thread is joined before the main thread
  // reads the count.
  static inline int alive = 0;
  int value = 0;
  Counted() { ++alive; }
  ~Counted() { --alive; }
};

TEST(Runtime, ThreadDataIsOnePerThreadAndEndsWithIt) {
  runtime::Threaded<Counted> data;
  data->value = 7;
  int other_thread = 0, seen_there = -1, alive_there = 0;
  std::thread t([&] {
    other_thread = runtime::thread();
    // The other thread gets its own new instance, so it sees 0, not the 7 set on thread 1.
    seen_there = data->value;
    data->value = 99;
    alive_there = Counted::alive;
  });
  t.join();
  EXPECT_EQ(runtime::thread(), 1);
  EXPECT_GT(other_thread, 1);
  EXPECT_EQ(seen_there, 0);
  EXPECT_EQ(alive_there, 2);
  EXPECT_EQ(Counted::alive, 1);  // the other thread's instance ended with it
  EXPECT_EQ(data->value, 7);

  data.destroy();
  EXPECT_FALSE(data.exists());
  EXPECT_EQ(Counted::alive, 0);
  // Using the Threaded after destroy() makes a new instance, and create() then leaves the count at
  // one.
  EXPECT_EQ(data->value, 0);  // a new instance on the next use
  EXPECT_EQ(data.create().value, 0);
  EXPECT_EQ(Counted::alive, 1);

  int numbers[2] = {};
  std::thread a([&] { numbers[0] = runtime::thread(); });
  a.join();
  std::thread b([&] { numbers[1] = runtime::thread(); });
  b.join();
  // Two threads that never overlap still receive different numbers.
  EXPECT_NE(numbers[0], numbers[1]);
  EXPECT_GT(numbers[0], 1);
}

// Notes the thread's number when it ends.
struct EndsOnItsThread {
  static inline int number_at_end = 0;
  ~EndsOnItsThread() { number_at_end = runtime::thread(); }
};

TEST(Runtime, ThreadDataEndsWhileItsThreadIsStillItself) {
  // A thread's data ends before the thread's own variables are gone: its
  // number is still the one it had.
  runtime::Threaded<EndsOnItsThread> data;
  int number = 0;
  std::thread([&] {
    data.create();
    number = runtime::thread();
  }).join();
  EXPECT_GT(number, 1);
  // The destructor runs on the ending thread, so the number recorded at the end is that thread's
  // own.
  EXPECT_EQ(EndsOnItsThread::number_at_end, number);
}

TEST(Runtime, ThreadDataMadeByItsOwnFactory) {
  runtime::Threaded<std::string> name([] { return std::make_unique<std::string>("start"); });
  EXPECT_EQ(*name, "start");
  *name = "changed";
  std::string there;
  std::thread t([&] { there = *name; });
  t.join();
  // The factory makes each thread's instance, so the other thread starts from "start" and never
  // sees "changed".
  EXPECT_EQ(there, "start");
  EXPECT_EQ(*name, "changed");
}

}  // namespace
