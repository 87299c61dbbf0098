/*
 * Defines the constants of this build's target application, with C linkage so their symbol names
 * stay unmangled.
 */
#include "finder/profile.h"

extern "C" {
const char cCSAppId[] = "com.adobe.InDesign";
const char cCSAppFolder[] = "InDesign";
const char cCSAppDisplayName[] = "InDesign CC 2014";

// With the 10 below, versions 10000 to 10999 pass.
const std::int32_t cCSBundleVersionDivFactor = 1000;
const std::int32_t cCSVersionSupported = 10;
const std::int32_t cRecursiveDirDepth = 1;
}

static_assert(cCSBundleVersionDivFactor != 0, "the version rule divides by it");
