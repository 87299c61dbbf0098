// The Info.plist of a synthetic application bundle, shaped like a real one.
#pragma once

#include <string>

namespace bench {

struct SyntheticApp {
  std::string name;  // folder name, ".app" included
  std::string identifier;
  std::string version;
  bool binary = false;  // binary property list, else XML
};

// The property list of app, with documentTypes entries under CFBundleDocumentTypes to give it the
// bulk and nesting of a real one; seed varies their extensions.
std::string syntheticInfoPlist(const SyntheticApp& app, int documentTypes, unsigned seed);

}  // namespace bench
