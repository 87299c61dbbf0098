/*
 * Joins a driver's controls, the hosted pane and the wizard into one session. open builds them in
 * that order, because the pane host is given the parts and the wizard is given the pane; the calls
 * that use host_ or wizard_ therefore need a session that open returned. What the person does is
 * first put into the combo box and then sent to the pane as an action.
 */
#include "host/session/session.h"

#include "host/session/browse_paths.h"
#include "host/session/messages.h"
#include "host/session/pane_host.h"

namespace host {

// The pane's open panels: the driver's, each opened where browsing starts for the destination.
class Session::StartingOpenPanels : public platform::OpenPanels {
 public:
  explicit StartingOpenPanels(Session& session) : session_(session) {}
  std::unique_ptr<platform::OpenPanel> openPanel() override {
    // The destination is read at each call, so a panel opened after the destination changed starts
    // from the new one. It comes through wizard_, which must be set by then.
    return session_.parts_->openPanel(browseStartFolder(session_.destination()));
  }

 private:
  Session& session_;
};

std::string SearchProgress::countText(std::string_view digits) const {
  // The translation places the number.
  std::string text = trn("%d folder looked at", "%d folders looked at",
                         static_cast<unsigned long>(foldersLookedAt));
  // "%d folders looked at" with the digits "1,234" becomes "1,234 folders looked at"; a
  // translation without "%d" is left as it is.
  if (const std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, digits);
  return text;
}

std::string SearchProgress::countText() const { return countText(std::to_string(foldersLookedAt)); }

Session::Session(std::unique_ptr<DriverParts> parts)
    : parts_(std::move(parts)), openPanels_(std::make_unique<StartingOpenPanels>(*this)) {}

Session::~Session() = default;

Session::Opened Session::open(const SessionOptions& options, std::unique_ptr<DriverParts> parts) {
  std::unique_ptr<Session> session(new Session(std::move(parts)));
  DriverParts& lent = *session->parts_;
  PaneHost::Opened opened =
      PaneHost::open(options, {lent.alertPanel(), *session->openPanels_, lent.comboBox(),
                               lent.browseButton(), lent.pathCell()});
  // Returning here destroys the half-built session and the driver's parts with it.
  if (!opened.host) return {nullptr, std::move(opened.error)};
  session->host_ = std::move(opened.host);
  // The lambda below keeps this reference. It stays valid when the session pointer is moved out,
  // since host_ holds the object on the heap.
  PaneHost& host = *session->host_;
  session->wizard_.emplace(
      host.pane(), host.paneProfile(), host.section(), host.handOffLinkReader(),
      [&host] { return host.gathering(); }, options.logPath, options.logOnScreen);
  return {std::move(session), {}};
}

InstallationList Session::list() const {
  const platform::ComboBox& comboBox = parts_->comboBox();
  return {comboBox.objectValues(), host_->installationFolders(), comboBox.indexOfSelectedItem()};
}

SearchProgress Session::progress() const { return {host_->gathering(), host_->foldersSearched()}; }

int Session::queryStarts() const { return host_->queryStarts(); }

std::vector<std::string> Session::takeLogLines() { return host_->takeLogLines(); }

const platform::InstallerPane& Session::pane() const { return host_->pane(); }

const finder::PaneProfile& Session::paneProfile() const { return host_->paneProfile(); }

Session::Forward Session::goForwardAfterPass() {
  // A signal can also end the wait; goForward is called either way.
  if (forwardWaits()) waitWhileGathering();
  return goForward();
}

bool Session::choose(long index) {
  platform::ComboBox& comboBox = parts_->comboBox();
  // The upper bound is exclusive: with 3 items, 0 to 2 are accepted, and an empty list accepts
  // nothing.
  if (index < 0 || index >= comboBox.numberOfItems()) return false;
  comboBox.selectItemAtIndex(index);
  host_->send(PaneAction::kInstallationChanged);
  return true;
}

void Session::type(const std::string& text) {
  platform::ComboBox& comboBox = parts_->comboBox();
  // Index -1 clears the selection, so an entry chosen earlier does not stay selected beside the
  // typed text. The action goes last, once the control is in its final state.
  comboBox.selectItemAtIndex(-1);
  comboBox.setStringValue(text);
  host_->send(PaneAction::kInstallationChanged);
}

void Session::browse() { host_->send(PaneAction::kBrowseClicked); }

int Session::wakeDescriptor() const { return host_->wakeDescriptor(); }

void Session::runPending() { host_->runPending(); }

void Session::waitWhileGathering() {
  // Without a wake descriptor the loop is looked at every few milliseconds.
  host_->serveRunLoopWhile([this] { return host_->gathering(); },
                           wakeDescriptor() >= 0 ? 1000 : 10);
}

void Session::waitForPass(int tickMilliseconds, const std::function<void()>& eachTick) {
  // The condition is forwardWaits rather than gathering, so this serves the loop only while
  // Continue is held up.
  host_->serveRunLoopWhile([this] { return forwardWaits(); }, tickMilliseconds, eachTick);
}

}  // namespace host
