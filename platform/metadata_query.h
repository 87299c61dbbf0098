// The metadata search: queries for items by attribute, gathered outside the caller's thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view kMDItemCFBundleIdentifier = "kMDItemCFBundleIdentifier";
inline constexpr std::string_view kMDItemPath = "kMDItemPath";
inline constexpr std::string_view NSMetadataQueryDidFinishGatheringNotification =
    "NSMetadataQueryDidFinishGatheringNotification";

// The one predicate form the search answers: an attribute equal to a value, compared plainly.
struct Predicate {
  std::string attribute;
  std::string value;

  bool operator==(const Predicate&) const = default;
};

// Builds the predicate of a format "ATTRIBUTE == %@" with argument in place of %@; none for any
// other format. The argument is taken as a value whatever it holds, never parsed as format.
std::optional<Predicate> predicateWithFormat(std::string_view format, std::string_view argument);

class MetadataItem {
 public:
  MetadataItem() = default;
  explicit MetadataItem(std::map<std::string, std::string, std::less<>> attributes)
      : attributes_(std::move(attributes)) {}

  std::optional<std::string> valueForAttribute(std::string_view attribute) const {
    auto found = attributes_.find(attribute);
    if (found == attributes_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string, std::less<>> attributes_;
};

class MetadataQuery {
 public:
  virtual ~MetadataQuery() = default;
  virtual void setPredicate(const Predicate& predicate) = 0;
  // Begins a gathering pass, which ends in one NSMetadataQueryDidFinishGatheringNotification posted
  // with this query as its object, on the user-interface thread. A stopped query starts a new pass.
  virtual bool startQuery() = 0;
  // Keeps results fixed while the caller reads them.
  virtual void disableUpdates() = 0;
  virtual std::vector<MetadataItem> results() const = 0;
  // Ends all work of the current pass; nothing more is gathered or reported for it.
  virtual void stopQuery() = 0;
};

class MetadataQueries {
 public:
  virtual ~MetadataQueries() = default;
  // A new query, or none when one cannot be made.
  virtual std::unique_ptr<MetadataQuery> newQuery() = 0;
};

}  // namespace platform
