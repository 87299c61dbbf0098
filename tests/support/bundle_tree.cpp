/*
 * Builds throwaway trees of bundles, files, links, fifos and sockets for tests. The constructor
 * makes one temporary folder, and the destructor removes it with all it holds. In between, the
 * builders take paths relative to that folder, create the parents they need and return the tree,
 * so that calls can be chained. A builder that fails throws, so a test does not go on with half a
 * tree.
 */
#include "tests/support/bundle_tree.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace tests {
namespace {

void makeParents(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
}

}  // namespace

std::string infoPlist(const BundleContents& contents) {
  // plist_t is a plain void pointer, so the deleter has to be named. It frees the whole dictionary
  // on every way out.
  const std::unique_ptr<void, decltype(&plist_free)> dict(plist_new_dict(), &plist_free);
  auto put = [&](const char* key, const std::optional<std::string>& value) {
    // A key without a value is left out, not written empty. The dictionary takes ownership of the
    // new string node.
    if (value) plist_dict_set_item(dict.get(), key, plist_new_string(value->c_str()));
  };
  put("CFBundleIdentifier", contents.identifier);
  put("CFBundleVersion", contents.version);
  put("CFBundlePackageType", contents.packageType);
  char* bytes = nullptr;
  std::uint32_t length = 0;
  if (contents.format == PlistFormat::binary) {
    plist_to_bin(dict.get(), &bytes, &length);
    // Copied by length, because a binary plist may hold zero bytes, and before the library's
    // buffer is freed.
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    return out;
  }
  plist_to_xml(dict.get(), &bytes, &length);
  std::string out(bytes, length);
  plist_to_xml_free(bytes);
  return out;
}

BundleTree::BundleTree() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The six X must come last, and mkdtemp writes the chosen name
  // over them in this string.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/installpane-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Under its real path, as the search walk reports it, also where TMPDIR lies behind a link.
  char* real = ::realpath(pattern.c_str(), nullptr);
  // If the real path cannot be found, the name from mkdtemp is used as it is.
  root_ = real ? real : pattern;
  std::free(real);
}

BundleTree::~BundleTree() {
  // With an error code remove_all reports failures here instead of throwing, which in a destructor
  // would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string BundleTree::path(std::string_view relative) const {
  return root_ + "/" + std::string(relative);
}

BundleTree& BundleTree::bundle(std::string_view relative, const BundleContents& contents) {
  folder(relative);
  // A flat bundle has its Info.plist directly in its folder, the other kind one level down in
  // Contents, which file() creates.
  const std::string info = contents.flat ? "Info.plist" : "Contents/Info.plist";
  file(std::string(relative) + "/" + info, infoPlist(contents));
  if (contents.pkgInfo) file(std::string(relative) + "/Contents/PkgInfo", *contents.pkgInfo);
  return *this;
}

BundleTree& BundleTree::folder(std::string_view relative) {
  std::filesystem::create_directories(path(relative));
  return *this;
}

BundleTree& BundleTree::file(std::string_view relative, std::string_view bytes) {
  const std::string target = path(relative);
  makeParents(target);
  // An existing file is emptied first, so a second call for the same path replaces its content.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target);
  return *this;
}

BundleTree& BundleTree::link(std::string_view relative, std::string_view target) {
  const std::string at = path(relative);
  makeParents(at);
  // The target is stored as given: a relative one is resolved from the link's own folder, and it
  // need not exist.
  std::filesystem::create_symlink(std::string(target), at);
  return *this;
}

BundleTree& BundleTree::fifo(std::string_view relative) {
  const std::string at = path(relative);
  makeParents(at);
  if (::mkfifo(at.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + at);
  return *this;
}

BundleTree& BundleTree::socket(std::string_view relative) {
  const std::string at = path(relative);
  makeParents(at);
  // A socket's address is short, a TMPDIR need not be: the socket is bound through the descriptor
  // of its folder, whose /proc name is short whatever the folder's path.
  const std::string::size_type slash = at.rfind('/');
  // O_PATH is enough, since the descriptor serves only as a starting point for the path below.
  const int folder = ::open(at.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) throw std::runtime_error("cannot open the folder of " + at);
  // The substring keeps its slash: with descriptor 5 and a socket named s, the address is
  // /proc/self/fd/5/s.
  const std::string address = "/proc/self/fd/" + std::to_string(folder) + at.substr(slash);
  sockaddr_un socketAddress{};
  // Strictly smaller, because the terminating NUL is copied as well.
  const bool fits = address.size() < sizeof socketAddress.sun_path;
  socketAddress.sun_family = AF_UNIX;
  if (fits) std::memcpy(socketAddress.sun_path, address.c_str(), address.size() + 1);
  // An address that does not fit is treated like a failed bind, so the folder's descriptor is
  // closed before the throw.
  const int fd = fits ? ::socket(AF_UNIX, SOCK_STREAM, 0) : -1;
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&socketAddress),
                                       sizeof socketAddress) == 0;
  // Closing leaves the socket's file in the tree, with nothing listening behind it. The folder had
  // to stay open until bind was done, as the address goes through its descriptor.
  if (fd >= 0) ::close(fd);
  ::close(folder);
  if (!bound) throw std::runtime_error("bind failed for " + at);
  return *this;
}

}  // namespace tests
