/*
 * Builds a property list tree in memory with libplist, serializes it as binary or XML and returns
 * the bytes in a string. Identity fields come from the app description, the rest are fixed texts,
 * and a loop adds the document types. Nodes handed to a dictionary or array belong to it, so the
 * whole tree hangs from one root.
 */
#include "bench/synthetic_info_plist.h"

#include <plist/plist.h>

#include <cstdint>

namespace bench {

std::string syntheticInfoPlist(const SyntheticApp& app, int documentTypes, unsigned seed) {
  // Drops the four characters of ".app": "Foo.app" has 7, so the first 3 stay and the stem is
  // "Foo".
  const std::string stem = app.name.substr(0, app.name.size() - 4);
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "CFBundleDevelopmentRegion", plist_new_string("English"));
  plist_dict_set_item(dict, "CFBundleExecutable", plist_new_string(stem.c_str()));
  plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_string(app.identifier.c_str()));
  plist_dict_set_item(dict, "CFBundleInfoDictionaryVersion", plist_new_string("6.0"));
  plist_dict_set_item(dict, "CFBundleName", plist_new_string(stem.c_str()));
  plist_dict_set_item(dict, "CFBundlePackageType", plist_new_string("APPL"));
  plist_dict_set_item(dict, "CFBundleShortVersionString", plist_new_string(app.version.c_str()));
  plist_dict_set_item(dict, "CFBundleSignature", plist_new_string("????"));
  plist_dict_set_item(dict, "CFBundleVersion", plist_new_string(app.version.c_str()));
  plist_dict_set_item(dict, "LSMinimumSystemVersion", plist_new_string("10.7.0"));
  plist_dict_set_item(dict, "NSHighResolutionCapable", plist_new_bool(1));
  plist_dict_set_item(dict, "NSPrincipalClass", plist_new_string("NSApplication"));
  plist_t types = plist_new_array();
  for (int t = 0; t < documentTypes; ++t) {
    plist_t type = plist_new_dict();
    // Appended piece by piece: GCC 12 warns falsely on "x" + std::to_string(...).
    std::string ext = "x";
    ext += std::to_string(t);
    // With seed 5 and t = 2, 7919 * 2 + 5 = 15843, which leaves 843, so the extension is "x2843".
    // The arithmetic is unsigned, so a large seed wraps around instead of overflowing.
    ext += std::to_string((seed + 7919u * t) % 1000);
    plist_t exts = plist_new_array();
    plist_array_append_item(exts, plist_new_string(ext.c_str()));
    plist_dict_set_item(type, "CFBundleTypeExtensions", exts);
    plist_dict_set_item(type, "CFBundleTypeIconFile", plist_new_string((ext + ".icns").c_str()));
    plist_dict_set_item(type, "CFBundleTypeName", plist_new_string((stem + " document").c_str()));
    plist_dict_set_item(type, "CFBundleTypeRole", plist_new_string("Editor"));
    plist_dict_set_item(type, "LSHandlerRank", plist_new_string("Owner"));
    plist_array_append_item(types, type);
  }
  plist_dict_set_item(dict, "CFBundleDocumentTypes", types);

  char* data = nullptr;
  std::uint32_t length = 0;
  std::string out;
  // The serializer allocates data, so the bytes are copied out before the matching free call; if
  // it yields no buffer, the result is an empty string.
  if (app.binary) {
    plist_to_bin(dict, &data, &length);
    if (data) out.assign(data, length);
    plist_to_bin_free(data);
  } else {
    plist_to_xml(dict, &data, &length);
    if (data) out.assign(data, length);
    plist_to_xml_free(data);
  }
  // Frees the nested nodes too, so none of them may be freed separately.
  plist_free(dict);
  return out;
}

}  // namespace bench
