#include "host/session/session.h"

namespace host {

Session::Session(std::unique_ptr<PaneHost> host, const std::string& logPath)
    : host_(std::move(host)),
      wizard_(
          host_->pane(), host_->section(), host_->handOffLinkReader(),
          [host = host_.get()] { return host->gathering(); }, logPath) {}

Session::Opened Session::open(const PaneHostOptions& options, const PaneView& view) {
  PaneHost::Opened opened = PaneHost::open(options, view);
  if (!opened.host) return {nullptr, std::move(opened.error)};
  return {std::unique_ptr<Session>(new Session(std::move(opened.host), options.logPath)), {}};
}

}  // namespace host
