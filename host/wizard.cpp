/*
 * Moves the wizard through introduction, pane, summary and finished, asking the pane's consent
 * before leaving its step. goForward and goBack return false and leave the step as it was when a
 * move is refused or does not exist. The destination and the chosen folder are not kept here: they
 * are read from the section at each call, so the summary shows what the pane last wrote.
 */
#include "host/wizard.h"

#include <unistd.h>

#include <climits>

#include "finder/hand_off_location.h"
#include "host/messages.h"

namespace host {
namespace {
constexpr std::int32_t kForward = 0;
constexpr std::int32_t kBackward = 1;
}  // namespace

Wizard::Wizard(platform::InstallerPane& pane, HostSection& section)
    : pane_(pane), section_(section), paneTitle_(pane.title()) {}

std::string Wizard::stepTitle() const {
  switch (step_) {
    case Step::kIntroduction:
      return tr("Introduction");
    case Step::kPane:
      return paneTitle_;
    case Step::kSummary:
      return tr("Summary");
    case Step::kFinished:
      return tr("Finished");
  }
  return {};
}

// stepTitle uses the stored title, so a title changed by the pane shows only after this call.
const std::string& Wizard::refreshPaneTitle() {
  paneTitle_ = pane_.title();
  return paneTitle_;
}

bool Wizard::goForward() {
  switch (step_) {
    case Step::kIntroduction:
      step_ = Step::kPane;
      // step_ is already kPane when the pane is told, so code it calls from there sees the new
      // step.
      pane_.didEnterPane(kForward);
      return true;
    case Step::kPane:
      if (!pane_.shouldExitPane(kForward)) return false;
      step_ = Step::kSummary;
      return true;
    case Step::kSummary:
      step_ = Step::kFinished;
      return true;
    case Step::kFinished:
      return false;
  }
  return false;
}

bool Wizard::goBack() {
  switch (step_) {
    case Step::kPane:
      if (!pane_.shouldExitPane(kBackward)) return false;
      step_ = Step::kIntroduction;
      return true;
    case Step::kSummary:
      step_ = Step::kPane;
      // Coming back from the summary enters the pane again, with the backward direction; leaving
      // the summary asks nobody.
      pane_.didEnterPane(kBackward);
      return true;
    case Step::kIntroduction:
    case Step::kFinished:
      return false;
  }
  return false;
}

bool Wizard::setDestination(std::optional<std::string> targetVolumePath) {
  // The destination is fixed once the introduction is left; to change it the user must go back
  // there.
  if (step_ != Step::kIntroduction) return false;
  section_.installerState().setTargetVolumePath(std::move(targetVolumePath));
  return true;
}

std::optional<std::string> Wizard::destination() const {
  return section_.installerState().targetVolumePath();
}

std::optional<std::string> Wizard::chosenFolder() const {
  return section_.sharedDictionary().valueForKey("PPATH");
}

std::string Wizard::handOffLinkPath() const {
  // The qualifier is needed because the member function hides the free one of the same name. The
  // path follows the current destination.
  return host::handOffLinkPath(destination(), pane_.className());
}

std::optional<std::string> Wizard::handOffLinkTarget() const {
  return readHandOffLink(handOffLinkPath());
}

std::optional<std::string> readHandOffLink(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  // readlink cuts a long target without an error, so a full buffer may hold only part of it and
  // counts as no link. A missing path or one that is no link gives -1.
  if (length < 0 || static_cast<std::size_t>(length) == sizeof target) return std::nullopt;
  // readlink adds no terminating zero, so the length must be passed.
  return std::string(target, static_cast<std::size_t>(length));
}

std::string handOffLinkPath(const std::optional<std::string>& targetVolumePath,
                            const std::string& className) {
  return finder::handOffLinkPath(finder::volumePrefix(targetVolumePath), className);
}

}  // namespace host
