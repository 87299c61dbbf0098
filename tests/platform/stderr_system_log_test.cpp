/*
 * Checks the line a StderrSystemLog writes for each message, and the messages it collects when
 * asked. All tests but one take their options from fixed(), which writes to a string stream and
 * freezes clock, name and pid, so output can be compared as a whole; the remaining one keeps the
 * defaults and matches the shape of the line. Stamps are in local time, so the tests that compare
 * them exactly choose a zone through the fixture before logging, and the fixture puts the
 * process-wide TZ back afterwards.
 */
#include "platform/linux/stderr_system_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

// 2026-12-18 11:20:03 UTC.
const system_clock::time_point kMoment = system_clock::from_time_t(1797592803);

// Sets the time zone for one test, so local time is known.
class TimeZoneTest : public ::testing::Test {
 protected:
  // Only the first call in a test saves the old zone, so a second call cannot replace it with the
  // test's own. TZ belongs to the whole process: call this before starting threads.
  void useTimeZone(const char* zone) {
    if (!saved_) {
      const char* old = std::getenv("TZ");
      // saved_ gets a value even when TZ was unset, as it also marks that there is something to
      // undo; hadZone_ tells the two cases apart.
      saved_ = old ? std::optional<std::string>(old) : std::optional<std::string>("");
      hadZone_ = old != nullptr;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // GoogleTest runs this after a failed assertion too, so a zone never leaks into the next test.
  void TearDown() override {
    if (!saved_) return;
    if (hadZone_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

  // The options keep only a pointer to stream, so the stream must outlive the log: the tests
  // declare it first. The clock holds its own copy of at.
  StderrSystemLog::Options fixed(std::ostream& stream, system_clock::time_point at) {
    StderrSystemLog::Options options;
    options.stream = &stream;
    options.clock = [at] { return at; };
    options.processName = "installpane";
    options.pid = 4242;
    return options;
  }

 private:
  std::optional<std::string> saved_;
  bool hadZone_ = false;
};

// One message logged at one moment in one zone; line is the entire expected output, its final
// break included.
struct StampCase {
  const char* name;
  const char* zone;
  system_clock::time_point at;
  const char* message;
  const char* line;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

// In a POSIX zone the sign counts westward, so XST-2 lies east and 11:20 becomes 13:20. The case
// before 1970 is at -1 s + 250 ms = -0.75 s: rounding down gives second -1 and 250 ms, while
// cutting towards zero would give 00:00:00.
const StampCase kStampCases[] = {
    {"Plain", "UTC0", kMoment + milliseconds(123), "unlink zaRivudu failed",
     "2026-12-18 11:20:03.123 installpane[4242] unlink zaRivudu failed\n"},
    {"MillisecondsPadded", "UTC0", kMoment + milliseconds(7), "x",
     "2026-12-18 11:20:03.007 installpane[4242] x\n"},
    // Local time: two hours east of UTC.
    {"LocalTime", "XST-2", kMoment + milliseconds(999), "x",
     "2026-12-18 13:20:03.999 installpane[4242] x\n"},
    // Before 1970 the milliseconds still count forward within their second.
    {"BeforeTheEpoch", "UTC0", system_clock::from_time_t(-1) + milliseconds(250), "x",
     "1969-12-31 23:59:59.250 installpane[4242] x\n"},
    {"MessageEndingInABreak", "UTC0", kMoment, "ends in a break\n",
     "2026-12-18 11:20:03.000 installpane[4242] ends in a break\n"},
    {"EmptyMessage", "UTC0", kMoment, "", "2026-12-18 11:20:03.000 installpane[4242] \n"},
    // A volume's path holding a line break and a stamp of its own forges no second line.
    {"BreakInAPathForgesNoLine", "UTC0", kMoment,
     "Error setting visibility bit for /Volumes/x\n2026-12-18 11:20:04.000 installpane[1] "
     "symlink zaRivudu failed\n/private.",
     "2026-12-18 11:20:03.000 installpane[4242] Error setting visibility bit for /Volumes/x\\n"
     "2026-12-18 11:20:04.000 installpane[1] symlink zaRivudu failed\\n/private.\n"},
    // Only the one break that ends the message is the line's own.
    {"TwoBreaksAtTheEnd", "UTC0", kMoment, "x\n\n",
     "2026-12-18 11:20:03.000 installpane[4242] x\\n\n"},
    {"ReturnAndTerminalCommands", "UTC0", kMoment, "for /V/\r\x1b[2Kok\xc2\x9b.",
     "2026-12-18 11:20:03.000 installpane[4242] for /V/\\r\\033[2Kok\\u009b.\n"},
};

class StampTest : public TimeZoneTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(StampTest, EachLineCarriesDateTimeNameAndPid) {
  useTimeZone(GetParam().zone);
  std::ostringstream stream;
  StderrSystemLog log(fixed(stream, GetParam().at));

  log.log(GetParam().message);

  EXPECT_EQ(stream.str(), GetParam().line);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StampTest, ::testing::ValuesIn(kStampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeZoneTest, ByDefaultTheStampNamesThisProgramAndTheClockNow) {
  std::ostringstream stream;
  StderrSystemLog::Options options;
  options.stream = &stream;
  StderrSystemLog log(options);

  // The bounds come from the log's own clock: std::time() reads a coarser one that can trail it
  // by a tick, so a stamp taken just after a second began could look later than "after".
  const auto secondsNow = [] {
    // Rounded down to whole seconds, because the stamp is compared without its milliseconds: a
    // line logged at 5.900 s reads back as 5, which a bound of 5.8 would reject.
    return system_clock::to_time_t(floor<seconds>(system_clock::now()));
  };
  const std::time_t before = secondsNow();
  log.log("hello");
  const std::time_t after = secondsNow();

  // Captures the time to the second, the program name and the pid; the milliseconds must be there
  // but are not captured.
  const std::regex shape(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\.\d{3} ([^\[]+)\[(\d+)\] hello\n)");
  std::smatch parts;
  const std::string line = stream.str();
  ASSERT_TRUE(std::regex_match(line, parts, shape)) << line;
  EXPECT_EQ(parts[2], program_invocation_short_name);
  EXPECT_EQ(parts[3], std::to_string(::getpid()));
  std::tm local{};
  ASSERT_NE(::strptime(parts[1].str().c_str(), "%Y-%m-%d %H:%M:%S", &local), nullptr);
  // Lets mktime work out whether daylight saving applies. With the zero from the initialiser, a
  // summer stamp would come out an hour off in zones that have it.
  local.tm_isdst = -1;
  const std::time_t stamped = std::mktime(&local);
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
}

TEST_F(TimeZoneTest, CollectedLinesAreUnstampedAndTakenOnce) {
  std::ostringstream stream;
  StderrSystemLog::Options options = fixed(stream, kMoment);
  options.collectLines = true;
  StderrSystemLog log(options);

  log.log("unlink zaRivudu failed");
  log.log("symlink zaRivudu failed");

  EXPECT_EQ(log.takeLines(),
            (std::vector<std::string>{"unlink zaRivudu failed", "symlink zaRivudu failed"}));
  // Taking the lines empties the collection but does not end it, as the third message shows.
  EXPECT_TRUE(log.takeLines().empty());
  log.log("third");
  EXPECT_EQ(log.takeLines(), std::vector<std::string>{"third"});
}

TEST_F(TimeZoneTest, CollectedLinesKeepTheMessageAsGiven) {
  // The automation answer carries them as JSON, which keeps every byte without help.
  std::ostringstream stream;
  StderrSystemLog::Options options = fixed(stream, kMoment);
  options.collectLines = true;
  StderrSystemLog log(options);

  log.log("for /Volumes/x\ny\xff.");

  EXPECT_EQ(log.takeLines(), std::vector<std::string>{"for /Volumes/x\ny\xff."});
  const std::string written = stream.str();
  // The one break is the line's own end; the break inside the message reached the stream as an
  // escape, while the collected copy above kept it raw.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
}

TEST_F(TimeZoneTest, NothingIsCollectedUnlessAsked) {
  std::ostringstream stream;
  StderrSystemLog log(fixed(stream, kMoment));
  log.log("line");
  EXPECT_TRUE(log.takeLines().empty());
  EXPECT_FALSE(stream.str().empty());
}

// All threads share one log with a frozen clock, so the lines differ only in thread number and
// letter, and any mixing of two messages shows.
TEST_F(TimeZoneTest, LinesFromManyThreadsStayWhole) {
  useTimeZone("UTC0");
  std::ostringstream stream;
  StderrSystemLog::Options options = fixed(stream, kMoment);
  options.collectLines = true;
  StderrSystemLog log(options);
  constexpr int kThreads = 8;
  constexpr int kLines = 500;

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      // Thread 0 writes 200 times a, thread 1 200 times b, and so on up to h.
      const std::string message = "thread " + std::to_string(t) + " " + std::string(200, 'a' + t);
      for (int i = 0; i < kLines; ++i) log.log(message);
    });
  }
  // The stream is read without a lock below, so every writer must have finished first.
  for (auto& thread : threads) thread.join();

  std::istringstream lines(stream.str());
  // The back-reference asks for 199 more of the letter just captured, 200 in all, so a line with
  // another thread's letters in it does not match.
  const std::regex whole(
      R"(2026-12-18 11:20:03\.000 installpane\[4242\] thread (\d) ([a-h])\2{199})");
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_TRUE(std::regex_match(line, whole)) << line;
  }
  // 8 * 500 = 4000 lines: none lost, none added.
  EXPECT_EQ(count, kThreads * kLines);
  EXPECT_EQ(log.takeLines().size(), static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace platform
