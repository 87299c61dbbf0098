#include "host/session/session.h"

namespace host {

Session::Session(std::unique_ptr<PaneHost> host, const PaneHostOptions& options)
    : host_(std::move(host)),
      wizard_(
          host_->pane(), host_->paneProfile(), host_->section(), host_->handOffLinkReader(),
          [host = host_.get()] { return host->gathering(); }, options.logPath,
          options.logOnScreen) {}

Session::Opened Session::open(const PaneHostOptions& options, const PaneView& view) {
  PaneHost::Opened opened = PaneHost::open(options, view);
  if (!opened.host) return {nullptr, std::move(opened.error)};
  return {std::unique_ptr<Session>(new Session(std::move(opened.host), options)), {}};
}

}  // namespace host
