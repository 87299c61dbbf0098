// The C interface of the pane's shared library. The library exports these three functions and the
// six profile constants of finder/profile.h, under their own names, and nothing else.
//
// Lists of strings cross the interface as CSStringList: an array of NUL-terminated UTF-8 strings
// and its length. Every list and string that the library hands out is allocated with malloc, and
// its new owner releases it with free: each item, then the array. No function throws.
#pragma once

#include <cstddef>
#include <cstdint>

#define INSTALLER_PANE_EXPORT __attribute__((visibility("default")))

namespace platform {
class InstallerPane;
struct PaneServices;
}  // namespace platform

extern "C" {

struct CSStringList {
  char** items;  // null when count is 0
  std::size_t count;
};

// The pane, of the class the bundle's Info.plist names, reading its string table from the bundle
// that holds this library in the user's preferred languages. services must outlive the pane; the
// host deletes the pane (its destructor is virtual) before it unloads the library. Null when the
// library cannot tell which bundle holds it.
INSTALLER_PANE_EXPORT platform::InstallerPane* InstallerPaneCreate(
    const platform::PaneServices* services);

// The display name for the entry that follows names[0] to names[count - 1]; names is only read.
// Null only when memory runs out.
INSTALLER_PANE_EXPORT char* getDisplayName(const char* const* names, std::size_t count);

// The installation folders that the scan finds under folder, searching as many plain folders as
// depth allows. Appends each installation's display name to names, which must be a list of this
// interface (the call may reallocate its array); the k-th folder returned belongs to the k-th name
// appended. A null names still scans, and the names are dropped.
INSTALLER_PANE_EXPORT CSStringList getBundles(const char* folder, CSStringList* names,
                                              std::int32_t depth);
}

// What the host looks up with dlsym.
inline constexpr char kInstallerPaneFactoryName[] = "InstallerPaneCreate";
using InstallerPaneFactory = platform::InstallerPane* (*)(const platform::PaneServices*);
