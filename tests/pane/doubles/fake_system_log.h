// The system log, keeping its lines.
#pragma once

#include <string>
#include <vector>

#include "platform/system_log.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

// Appends each logged message to lines unchanged, and to the shared journal, which shows where it
// fell among the other calls.
class FakeSystemLog : public platform::SystemLog {
 public:
  explicit FakeSystemLog(Journal& journal) : journal_(journal) {}
  void log(const std::string& message) override {
    journal_.record("log(" + message + ")");
    lines.push_back(message);
  }
  std::vector<std::string> lines;

 private:
  Journal& journal_;
};

}  // namespace pane_doubles
