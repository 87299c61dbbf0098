/*
 * Checks that WatchedMetadataQueries, wrapped around another maker of queries, tells when a search
 * is running. A test takes a query from the wrapper, starts it and lets the scripted query
 * underneath post its finish through the shared notification center. Observers are registered for
 * the wrapper's query, so the finish has to reach them under that object and not under the
 * scripted one. Changes of the gathering state are noted in one list and the state seen inside the
 * handler in another.
 */
#include "host/gui/watched_metadata_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/host/gui/pane_services_double.h"

namespace host::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kFinished(platform::NSMetadataQueryDidFinishGatheringNotification);

// A query that finishes when the test says so, posting as itself, as the platform's does.
class ScriptedQuery : public platform::MetadataQuery {
 public:
  ScriptedQuery(platform::NotificationCenter& center, bool starts)
      : center_(center), starts_(starts) {}
  void setPredicate(const platform::Predicate&) override {}
  bool startQuery() override { return starts_; }
  void disableUpdates() override {}
  std::vector<platform::MetadataItem> results() const override {
    // A single fixed item, enough to show that results are passed on through the wrapper.
    std::map<std::string, std::string, std::less<>> attributes{{"kMDItemPath", "/A.app"}};
    return {platform::MetadataItem(std::move(attributes))};
  }
  void stopQuery() override { ++stops; }
  // The center calls handlers directly, so all of them have run when this returns and the tests
  // need not wait.
  void finish() { center_.postNotification({kFinished, this}); }

  int stops = 0;

 private:
  platform::NotificationCenter& center_;
  bool starts_;
};

class ScriptedQueries : public platform::MetadataQueries {
 public:
  explicit ScriptedQueries(platform::NotificationCenter& center) : center_(center) {}
  std::unique_ptr<platform::MetadataQuery> newQuery() override {
    // The flags are read when a query is made, so changing starts affects only queries made
    // afterwards.
    if (!make) return nullptr;
    auto query = std::make_unique<ScriptedQuery>(center_, starts);
    // Does not own the query: the pointer is good only while the caller keeps what it was given,
    // so do not use it after resetting the wrapper's query.
    made.push_back(query.get());
    return query;
  }
  bool make = true;
  bool starts = true;
  std::vector<ScriptedQuery*> made;

 private:
  platform::NotificationCenter& center_;
};

class WatchedMetadataQueriesTest : public ::testing::Test {
 protected:
  WatchedMetadataQueriesTest() {
    // Each call adds an entry, so a change reported twice shows up as a surplus value.
    watched.setGatheringChanged([this](bool gathering) { changes.push_back(gathering); });
  }

  // Observes query as a pane observes its own, counting the finishes it sees.
  void observe(platform::MetadataQuery& query) {
    center.addObserver(
        this,
        [this, &query](const platform::Notification& notification) {
          EXPECT_EQ(notification.object, &query);
          // The pass has not ended while its finish is being handled.
          gatheringInHandler.push_back(watched.isGathering());
          // Stops the query inside its own finish handler, the hardest moment for the wrapper: the
          // pass must still end once and only once.
          query.stopQuery();
        },
        kFinished, &query);
  }

  // The order matters: inner and watched keep using the center, and watched uses inner, so each is
  // built after what it needs and destroyed before it.
  testing::PlainNotificationCenter center;
  ScriptedQueries inner{center};
  WatchedMetadataQueries watched{inner, center};
  std::vector<bool> changes;
  std::vector<bool> gatheringInHandler;
};

TEST_F(WatchedMetadataQueriesTest, APassGathersFromItsStartUntilItsFinishIsHandled) {
  std::unique_ptr<platform::MetadataQuery> query = watched.newQuery();
  ASSERT_TRUE(query);
  observe(*query);
  EXPECT_FALSE(watched.isGathering());

  EXPECT_TRUE(query->startQuery());
  EXPECT_TRUE(watched.isGathering());
  EXPECT_THAT(query->results(), ::testing::SizeIs(1));

  inner.made.front()->finish();
  EXPECT_FALSE(watched.isGathering());
  EXPECT_THAT(gatheringInHandler, ElementsAre(true));
  EXPECT_THAT(changes, ElementsAre(true, false));
  // The stop called in the handler must reach the query underneath, exactly once.
  EXPECT_EQ(inner.made.front()->stops, 1);
}

TEST_F(WatchedMetadataQueriesTest, EachPassOfTheQueryIsSeenOnce) {
  std::unique_ptr<platform::MetadataQuery> query = watched.newQuery();
  observe(*query);
  // A finish missed or counted twice in any round would break the strict change of true and false
  // below.
  for (int pass = 0; pass < 3; ++pass) {
    query->startQuery();
    inner.made.front()->finish();
  }
  EXPECT_THAT(gatheringInHandler, ElementsAre(true, true, true));
  EXPECT_THAT(changes, ElementsAre(true, false, true, false, true, false));
}

TEST_F(WatchedMetadataQueriesTest, AFinishOfAnotherQueryIsNotThisOnes) {
  std::unique_ptr<platform::MetadataQuery> mine = watched.newQuery();
  std::unique_ptr<platform::MetadataQuery> other = watched.newQuery();
  observe(*mine);
  mine->startQuery();
  other->startQuery();

  // Ends only the second search. The first still runs, so the state stays true and no change is
  // reported; the two overlapping searches give one true and one false in all.
  inner.made[1]->finish();
  EXPECT_THAT(gatheringInHandler, IsEmpty());
  EXPECT_TRUE(watched.isGathering());

  inner.made[0]->finish();
  EXPECT_THAT(gatheringInHandler, ElementsAre(true));
  EXPECT_FALSE(watched.isGathering());
  EXPECT_THAT(changes, ElementsAre(true, false));
}

TEST_F(WatchedMetadataQueriesTest, StoppingDestroyingOrFailingToStartEndsOrSkipsThePass) {
  std::unique_ptr<platform::MetadataQuery> query = watched.newQuery();
  query->startQuery();
  query->stopQuery();
  EXPECT_FALSE(watched.isGathering());

  query->startQuery();
  // Destroys the query without stopping it, which must end the pass too, or the state would stay
  // true for good.
  query.reset();
  EXPECT_FALSE(watched.isGathering());

  inner.starts = false;
  query = watched.newQuery();
  EXPECT_FALSE(query->startQuery());
  EXPECT_FALSE(watched.isGathering());
  // Two pairs for the two searches that started; the failed start adds nothing.
  EXPECT_THAT(changes, ElementsAre(true, false, true, false));
}

TEST_F(WatchedMetadataQueriesTest, NoQueryWhenThePlatformMakesNone) {
  inner.make = false;
  // The wrapper hands on the null instead of wrapping it, so callers can test for it as usual.
  EXPECT_EQ(watched.newQuery(), nullptr);
}

}  // namespace
}  // namespace host::gui
