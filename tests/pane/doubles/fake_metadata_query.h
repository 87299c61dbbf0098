// Metadata queries with scripted results, whose finish the test posts when it chooses.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/metadata_query.h"
#include "tests/pane/doubles/fake_notification_center.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

// Makes metadata queries that share one scripted result list and finish only when a test says so.
// Callers own the queries; the factory keeps raw pointers to them in living, and each query
// removes itself there when destroyed. finishGathering posts through the fake center, whose
// handlers run at once and can read the results from the query. The factory must therefore outlive
// its queries.
class FakeMetadataQueries;

class FakeMetadataQuery : public platform::MetadataQuery {
 public:
  FakeMetadataQuery(Journal& journal, FakeMetadataQueries& owner)
      : journal_(journal), owner_(owner) {}
  // Defined after FakeMetadataQueries, like results(), because both use members of that class,
  // which is only declared at this point.
  ~FakeMetadataQuery() override;

  void setPredicate(const platform::Predicate& predicate) override {
    journal_.record("query.setPredicate(" + predicate.attribute + " == " + predicate.value + ")");
    this->predicate = predicate;
  }
  bool startQuery() override {
    journal_.record("query.startQuery()");
    // Counts starts of this one query, whereas made counts the queries created.
    ++starts;
    return true;
  }
  // Journaled only; results() still follows later changes to the shared list.
  void disableUpdates() override { journal_.record("query.disableUpdates()"); }
  std::vector<platform::MetadataItem> results() const override;
  void stopQuery() override { journal_.record("query.stopQuery()"); }

  std::optional<platform::Predicate> predicate;
  int starts = 0;

 private:
  Journal& journal_;
  FakeMetadataQueries& owner_;
};

class FakeMetadataQueries : public platform::MetadataQueries {
 public:
  FakeMetadataQueries(Journal& journal, FakeNotificationCenter& center)
      : journal_(journal), center_(center) {}

  std::unique_ptr<platform::MetadataQuery> newQuery() override {
    journal_.record("queries.newQuery()");
    // A refused request is in the journal but does not raise made or join living.
    if (refuse) return nullptr;
    ++made;
    auto query = std::make_unique<FakeMetadataQuery>(journal_, *this);
    living.push_back(query.get());
    return query;
  }

  // The latest query made, while it lives.
  FakeMetadataQuery* latest() const { return living.empty() ? nullptr : living.back(); }

  // The latest query ends a gathering pass; its sender is that query, as the platform posts it.
  void finishGathering() {
    // With no living query the sender is null, which reaches only observers registered without an
    // object. The cast fixes the address to the MetadataQuery part, since the center compares
    // plain pointers.
    center_.postNotification({std::string(platform::NSMetadataQueryDidFinishGatheringNotification),
                              static_cast<const platform::MetadataQuery*>(latest())});
  }

  // Items with these paths are what every query finds.
  void find(const std::vector<std::string>& paths) {
    // Each call replaces the earlier results instead of adding to them.
    results.clear();
    for (const std::string& path : paths) {
      results.emplace_back(std::map<std::string, std::string, std::less<>>{
          {std::string(platform::kMDItemPath), path}});
    }
  }

  bool refuse = false;
  int made = 0;
  std::vector<platform::MetadataItem> results;
  std::vector<FakeMetadataQuery*> living;

 private:
  Journal& journal_;
  FakeNotificationCenter& center_;
};

// Without this, latest() could return a pointer to a destroyed query.
inline FakeMetadataQuery::~FakeMetadataQuery() { std::erase(owner_.living, this); }

inline std::vector<platform::MetadataItem> FakeMetadataQuery::results() const {
  journal_.record("query.results()");
  return owner_.results;
}

}  // namespace pane_doubles
