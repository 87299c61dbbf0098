// The pane's view as the host knows it: three controls, each connected to an outlet of the pane,
// and the two actions its controls send. The pane and the view's file name them; the host turns a
// name into one of these, and back, only here.
#pragma once

#include <string_view>

namespace host {

enum class PaneOutlet { kInstallations, kBrowseButton, kSelectedFolder };

// The person's choice in the list, and a click on Browse.
enum class PaneAction { kInstallationChanged, kBrowseClicked };

// The name by which the pane and the view's file know outlet: the view's control of that name is
// the one connected to it.
constexpr std::string_view outletName(PaneOutlet outlet) {
  switch (outlet) {
    case PaneOutlet::kInstallations:
      return "uiCSInstallations";
    case PaneOutlet::kBrowseButton:
      return "uiBrowseBtn";
    case PaneOutlet::kSelectedFolder:
      return "mPathOfSelectedApp";
  }
  return {};
}

// The selector by which the pane knows action.
constexpr std::string_view actionName(PaneAction action) {
  switch (action) {
    case PaneAction::kInstallationChanged:
      return "installationChanged:";
    case PaneAction::kBrowseClicked:
      return "browseBtnClick:";
  }
  return {};
}

}  // namespace host
