// Modal alerts.
#pragma once

#include <optional>
#include <string>

namespace platform {

class AlertPanel {
 public:
  virtual ~AlertPanel() = default;
  // Shows a modal alert and returns when the user has dismissed it, with the button pressed. Absent
  // captions leave out their buttons, except the default one, which then gets the platform's
  // caption.
  virtual int runAlertPanel(const std::string& title, const std::string& message,
                            const std::optional<std::string>& defaultButton,
                            const std::optional<std::string>& alternateButton,
                            const std::optional<std::string>& otherButton) = 0;
};

}  // namespace platform
