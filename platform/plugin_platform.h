// What the pane plug-in's C entry points take from the platform itself, for the host hands them
// nothing to read bundles with: the bundle that holds the pane's class, and the reader the exported
// scan reads with. Only those entry points include this; the pane's class and the finder are
// handed their services.
#pragma once

#include <memory>

#include "platform/bundle_reader.h"
#include "platform/pane_bundle.h"

namespace platform {

// The pane bundle whose shared library holds code (a function of it), its string tables read in
// the languages the process's environment prefers; none when no loaded library holds code.
std::unique_ptr<const PaneBundle> bundleForCode(const void* code);

// A reader of the bundles on this computer's disks.
std::unique_ptr<const BundleReader> diskBundleReader();

}  // namespace platform
