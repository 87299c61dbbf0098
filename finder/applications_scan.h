// The scan of an Applications folder for supported installations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bundle_reader.h"

namespace finder {

// Lists folder and gives the installation folders of the entries that pass the scan test, appending
// each one's display name to names as it goes. Plain folders whose full path holds cCSAppFolder,
// ignoring case, are searched the same way while depth allows: each search spends one unit of this
// call's depth, so a call with depth d searches at most d plain folders of its listing. The k-th
// folder returned belongs to the k-th name appended.
std::vector<std::string> getBundles(const platform::BundleReader& reader, const std::string& folder,
                                    std::vector<std::string>& names, std::int32_t depth);

}  // namespace finder
