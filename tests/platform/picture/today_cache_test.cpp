// TODAY()'s cached day against chosen instants: the date must turn at the
// real local midnight, also on days that daylight saving shortens or
// lengthens, and must follow a clock that is set back.
#include "platform/picture/today_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/picture/date.h"

namespace {

void set_zone(const char* tz) {
#ifdef _WIN32
  _putenv_s("TZ", tz);  // an empty value removes it
  // The zone is read again only for a zone that is set: wine's C runtime,
  // once it has read the machine's zone, loses the daylight rules of the next
  // zone that TZ names.
  if (*tz) _tzset();
#else
  if (*tz) {
    setenv("TZ", tz, 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
#endif
}

// Runs the test in a zone given by TZ (no zone database needed) and puts the
// environment's zone back afterwards.
class TodayCacheTest : public ::testing::Test {
 protected:
  void TearDown() override { set_zone(saved_ ? saved_->c_str() : ""); }
  void zone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    set_zone(tz);
  }

 private:
  std::optional<std::string> saved_;
};

// Seconds since the epoch of a UTC instant.
std::time_t utc(int y, int mo, int d, int h, int mi, int s) {
  const std::int64_t days = picture::date(mo, d, y) - picture::date(1, 1, 1970);
  return static_cast<std::time_t>(days * 86400 + h * 3600 + mi * 60 + s);
}

TEST_F(TodayCacheTest, TheDateTurnsAtMidnightAndFollowsAClockSetBack) {
  zone("UTC0");
  picture::detail::TodayCache cache;
  const std::int32_t mar5 = picture::date(3, 5, 2024);
  EXPECT_EQ(cache.at(utc(2024, 3, 5, 12, 0, 0)), mar5);
  EXPECT_EQ(cache.at(utc(2024, 3, 5, 23, 59, 59)), mar5);
  EXPECT_EQ(cache.at(utc(2024, 3, 6, 0, 0, 0)), mar5 + 1);
  EXPECT_EQ(cache.at(utc(2024, 3, 5, 23, 59, 59)), mar5);  // clock set back
  EXPECT_EQ(cache.at(utc(2023, 1, 1, 0, 0, 0)), picture::date(1, 1, 2023));
}

// A day that daylight saving shortens and one it lengthens, with the hours
// from 00:00 UTC of the same date where each starts and ends.
struct ShiftedDays {
  const char* tz;
  int year, short_month, short_day, short_start_hour, short_end_hour;
  int long_month, long_day, long_start_hour, long_end_hour;
};

TEST_F(TodayCacheTest, DaysThatDaylightSavingShortensOrLengthensEndAtTheirOwnMidnight) {
  const ShiftedDays cases[] = {
#ifdef _WIN32
      // Windows' C runtime reads no rules from TZ: a zone with a daylight
      // name keeps the United States' dates.
      {"EST5EDT", 2024, 3, 10, 5, 28, 11, 3, 4, 29},
#else
      {"EST5EDT,M3.2.0,M11.1.0", 2024, 3, 10, 5, 28, 11, 3, 4, 29},
      // 31 Mar 2024 has 23 hours: it starts 23:00 UTC the day before (CET)
      // and ends 22:00 UTC (CEST); 27 Oct 2024 has 25.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 3, 31, -1, 22, 10, 27, -2, 23},
#endif
  };
  for (const ShiftedDays& c : cases) {
    SCOPED_TRACE(c.tz);
    zone(c.tz);
    picture::detail::TodayCache cache;
    // A day taken as 24 hours would end an hour early or late.
    const std::int32_t shorter = picture::date(c.short_month, c.short_day, c.year);
    const std::time_t short_start = utc(c.year, c.short_month, c.short_day, 0, 0, 0) + c.short_start_hour * 3600;
    const std::time_t short_end = utc(c.year, c.short_month, c.short_day, 0, 0, 0) + c.short_end_hour * 3600;
    EXPECT_EQ(short_end - short_start, 23 * 3600);
    EXPECT_EQ(cache.at(short_start - 1), shorter - 1);
    EXPECT_EQ(cache.at(short_start), shorter);
    EXPECT_EQ(cache.at(short_end - 1), shorter);
    EXPECT_EQ(cache.at(short_end), shorter + 1);
    const std::int32_t longer = picture::date(c.long_month, c.long_day, c.year);
    const std::time_t long_start = utc(c.year, c.long_month, c.long_day, 0, 0, 0) + c.long_start_hour * 3600;
    const std::time_t long_end = utc(c.year, c.long_month, c.long_day, 0, 0, 0) + c.long_end_hour * 3600;
    EXPECT_EQ(long_end - long_start, 25 * 3600);
    EXPECT_EQ(cache.at(long_start), longer);
    EXPECT_EQ(cache.at(long_end - 1), longer);
    EXPECT_EQ(cache.at(long_end), longer + 1);
  }
}

}  // namespace
