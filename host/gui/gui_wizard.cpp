#include "host/gui/gui_wizard.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <ostream>

namespace host::gui {
namespace {

// The panel opens where installations usually are: the destination's Applications folder.
std::string browseStartFolder(const std::optional<std::string>& destination) {
  const std::string volume = destination && destination->size() > 1 ? *destination : "";
  const std::string applications = volume + "/Applications";
  if (QFileInfo(QString::fromStdString(applications)).isDir()) return applications;
  return volume;
}

// Qt ends the program when its platform finds no display, so the window asks first.
bool displayAvailable() {
  return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

GuiWizard::GuiWizard(QtOpenPanel::Runner runner) : openPanels_(nullptr, std::move(runner)) {}

GuiWizard::Opened GuiWizard::open(const PaneHostOptions& options, QtOpenPanel::Runner runner) {
  std::unique_ptr<GuiWizard> gui(new GuiWizard(std::move(runner)));
  PaneHost::Opened opened =
      PaneHost::open(options, {gui->alerts_, gui->openPanels_, gui->form_.installations(),
                               gui->form_.browseButton(), gui->form_.folderField()});
  if (!opened.host) return {nullptr, opened.error};
  gui->host_ = std::move(opened.host);
  if (std::optional<std::string> problem =
          gui->form_.load(options.bundlePath, gui->host_->pane().className())) {
    return {nullptr, "installpane: " + *problem};
  }
  gui->form_.sendActionsTo([host = gui->host_.get()](std::string_view action, platform::Control&) {
    if (action == "installationChanged:") host->comboBoxAction();
    if (action == "browseBtnClick:") host->browseButtonAction();
  });

  gui->wizard_ = std::make_unique<Wizard>(gui->host_->pane(), gui->host_->section());
  gui->window_ = std::make_unique<WizardWindow>(*gui->wizard_, *gui->form_.widget());
  gui->alerts_.setParent(gui->window_.get());
  gui->openPanels_.setParent(gui->window_.get());

  GuiWizard* self = gui.get();
  QObject::connect(
      gui->window_.get(), &WizardWindow::stepChanged, gui->window_.get(),
      [self](Wizard::Step step) {
        if (step == Wizard::Step::kPane) {
          self->openPanels_.setStartFolder(browseStartFolder(self->wizard_->destination()));
        }
        // Entering the pane may have started a pass.
        self->window_->setGathering(self->host_->gathering());
      });
  // The search hands its finish to the host's run loop from its own threads; Qt's event loop
  // wakes for it, so the pane hears of it on this thread.
  if (const int wake = gui->host_->wakeDescriptor(); wake >= 0) {
    gui->wake_ = std::make_unique<QSocketNotifier>(wake, QSocketNotifier::Read);
    QObject::connect(gui->wake_.get(), &QSocketNotifier::activated, gui->window_.get(),
                     [self] { self->serveRunLoop(); });
  } else {
    QObject::connect(&gui->poll_, &QTimer::timeout, gui->window_.get(),
                     [self] { self->serveRunLoop(); });
    gui->poll_.start(50);
  }
  return {std::move(gui), {}};
}

GuiWizard::~GuiWizard() {
  wake_.reset();
  poll_.stop();
  alerts_.setParent(nullptr);
  openPanels_.setParent(nullptr);
}

void GuiWizard::serveRunLoop() {
  host_->runPending();
  window_->setGathering(host_->gathering());
}

bool GuiWizard::run() {
  QEventLoop loop;
  const QMetaObject::Connection finished =
      QObject::connect(window_.get(), &WizardWindow::finished, &loop, [&loop] { loop.exit(1); });
  const QMetaObject::Connection cancelled =
      QObject::connect(window_.get(), &WizardWindow::cancelled, &loop, [&loop] { loop.exit(0); });
  window_->show();
  window_->raise();
  window_->activateWindow();
  const bool done = loop.exec() == 1;
  QObject::disconnect(finished);
  QObject::disconnect(cancelled);
  return done;
}

int runGuiWizard(const PaneHostOptions& options, std::ostream& err) {
  int argc = 1;
  char name[] = "installpane";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QApplication> application;
  if (!QApplication::instance()) {
    if (!displayAvailable()) {
      err << "installpane: --ui gui needs a display (set DISPLAY), or use --ui terminal\n";
      return 2;
    }
    application = std::make_unique<QApplication>(argc, argv);
  }
  GuiWizard::Opened opened = GuiWizard::open(options);
  if (!opened.gui) {
    err << opened.error << '\n';
    return 2;
  }
  opened.gui->run();
  return 0;
}

}  // namespace host::gui
