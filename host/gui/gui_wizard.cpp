#include "host/gui/gui_wizard.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>

#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/interruption.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "platform/linux/folder_tree.h"
#include "platform/text.h"

namespace host::gui {
namespace {

enum class Display { kNone, kUnreachable, kThere };

struct XcbDisconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

struct DisplayCheck {
  Display display;
  // Held until Qt has its own connection: an X server with no client left resets, and one that is
  // resetting turns Qt away, which Qt takes as fatal.
  std::unique_ptr<xcb_connection_t, XcbDisconnect> held;
};

// Qt aborts the program when its platform cannot reach a display, which would leave a demo computer
// behind, so the window asks first: the X server that DISPLAY names must answer, unless Qt is to
// use another platform.
DisplayCheck displayState() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb")) return {Display::kThere, nullptr};
  if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qgetenv("XDG_SESSION_TYPE") == "wayland") {
    return {Display::kThere, nullptr};
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return {Display::kNone, nullptr};
  std::unique_ptr<xcb_connection_t, XcbDisconnect> connection(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(connection.get()) != 0) return {Display::kUnreachable, nullptr};
  return {Display::kThere, std::move(connection)};
}

// What Qt finds fatal it ends with abort(), which runs no exit handler: what is to be undone, here
// and in the program that loaded this module, is undone before that. Qt takes a plain function.
QtMessageHandler gQtMessages = nullptr;
void (*gUndoProgram)() = nullptr;

void undoBeforeAFatalMessage(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
  if (gQtMessages != nullptr) gQtMessages(type, context, message);
  if (type != QtFatalMsg) return;
  UndoOnExit::undoAll();
  if (gUndoProgram != nullptr) gUndoProgram();
}

class FatalMessagesUndo {
 public:
  explicit FatalMessagesUndo(void (*undoProgram)()) {
    gUndoProgram = undoProgram;
    gQtMessages = qInstallMessageHandler(undoBeforeAFatalMessage);
  }
  ~FatalMessagesUndo() {
    qInstallMessageHandler(gQtMessages);
    gUndoProgram = nullptr;
  }
  FatalMessagesUndo(const FatalMessagesUndo&) = delete;
  FatalMessagesUndo& operator=(const FatalMessagesUndo&) = delete;
};

// The family that draws Han characters in the forms of language, from fonts-noto-cjk; none for a
// language without them.
const char* hanFamily(const std::string& language) {
  if (language == "ja") return "Noto Sans CJK JP";
  if (language == "ko") return "Noto Sans CJK KR";
  if (language == "zh_CN") return "Noto Sans CJK SC";
  if (language == "zh_TW") return "Noto Sans CJK TC";
  return nullptr;
}

// What the application object needs for the wizard's language, once it exists.
void useLanguageInQt(QTranslator& qtTexts) {
  // QApplication has set the locale from the environment again.
  keepLanguageHeard();
  const std::optional<std::string> language = catalogueLanguage();
  if (!language) return;
  // Qt's own texts (a field's context menu) from Qt's translations.
  if (qtTexts.load(QStringLiteral("qtbase_") + QString::fromStdString(*language),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qtTexts);
  }
  // fontconfig gives Qt the Japanese forms of Han characters whatever the language; the family of
  // the language's own forms goes behind the default one, which draws the other scripts.
  if (const char* han = hanFamily(*language)) {
    QFont font = QApplication::font();
    font.setFamilies({QFontInfo(font).family(), QString::fromLatin1(han)});
    QApplication::setFont(font);
  }
}

// Qt wants a runtime folder of the user's own; without one it warns and makes
// /tmp/runtime-<user>, which stays. A run without one has a private folder for as long as it lasts,
// taken away with what Qt put in it however the run ends, exit() included, which Qt calls when the
// X connection breaks.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    // 0700, as Qt requires.
    folder_ = platform::TemporaryFolder::make("installpane-runtime-");
    if (!folder_) return;
    ::setenv("XDG_RUNTIME_DIR", folder_->path().c_str(), 1);
    removal_.emplace([this] {
      ::unsetenv("XDG_RUNTIME_DIR");
      folder_->remove();
    });
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

 private:
  std::unique_ptr<platform::TemporaryFolder> folder_;
  std::optional<UndoOnExit> removal_;
};

}  // namespace

void GuiParts::setWindow(QWidget* window) {
  alerts_.setParent(window);
  openPanels_.setParent(window);
}

GuiWizard::Opened GuiWizard::open(const SessionOptions& options, QtOpenPanel::Runner runner) {
  Opened opened = openPane(options, std::move(runner));
  if (opened.gui) {
    if (std::optional<std::string> problem = opened.gui->openWindow()) return {nullptr, *problem};
  }
  return opened;
}

GuiWizard::Opened GuiWizard::openPane(const SessionOptions& options, QtOpenPanel::Runner runner) {
  Session::Opened opened = Session::open(options, std::make_unique<GuiParts>(std::move(runner)));
  if (!opened.session) return {nullptr, opened.error};
  std::unique_ptr<GuiWizard> gui(new GuiWizard);
  gui->session_ = std::move(opened.session);
  gui->bundlePath_ = options.bundlePath;
  return {std::move(gui), {}};
}

std::optional<std::string> GuiWizard::openWindow() {
  PaneForm& form = parts().form;
  if (std::optional<std::string> problem = form.load(bundlePath_, session().paneProfile())) {
    return *problem;
  }
  form.sendActionsTo({.chose =
                          [this](long index) {
                            session().choose(index);
                            showPaneState();
                          },
                      .browseClicked =
                          [this] {
                            session().browse();
                            showPaneState();
                          }});

  // Otherwise the direction stays as Qt set it.
  if (rightToLeft()) QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  session().refreshPaneTitle();
  window_ = std::make_unique<WizardWindow>(session(), *form.widget());
  parts().setWindow(window_.get());

  // Entering the pane may have started a pass.
  QObject::connect(window_.get(), &WizardWindow::stepChanged, window_.get(),
                   [this] { showPaneState(); });
  // The count of folders grows on the search's threads; the bar shows it a few times a second.
  progress_ = std::make_unique<QTimer>();
  QObject::connect(progress_.get(), &QTimer::timeout, window_.get(), [this] {
    const SearchProgress progress = session().progress();
    if (progress.gathering) window_->showProgress(progress);
  });
  progress_->start(150);
  // The search hands its finish to the host's run loop from its own threads; Qt's event loop
  // wakes for it, so the pane hears of it on this thread.
  if (const int wake = session().wakeDescriptor(); wake >= 0) {
    wake_ = std::make_unique<QSocketNotifier>(wake, QSocketNotifier::Read);
    QObject::connect(wake_.get(), &QSocketNotifier::activated, window_.get(),
                     [this] { serveRunLoop(); });
  } else {
    poll_ = std::make_unique<QTimer>();
    QObject::connect(poll_.get(), &QTimer::timeout, window_.get(), [this] { serveRunLoop(); });
    poll_->start(50);
  }
  return std::nullopt;
}

GuiWizard::~GuiWizard() {
  wake_.reset();
  poll_.reset();
  progress_.reset();
  if (session_) parts().setWindow(nullptr);
}

void GuiWizard::serveRunLoop() {
  session().runPending();
  showPaneState();
}

void GuiWizard::showPaneState() {
  parts().form.installations().showFolders(session().list().folders);
  window_->showProgress(session().progress());
}

bool GuiWizard::run(int interruptions) {
  QEventLoop loop;
  const QMetaObject::Connection finished =
      QObject::connect(window_.get(), &WizardWindow::finished, &loop, [&loop] { loop.exit(1); });
  const QMetaObject::Connection cancelled =
      QObject::connect(window_.get(), &WizardWindow::cancelled, &loop, [&loop] { loop.exit(0); });
  // A signal closes the window as the user would, so that the program's caller undoes what the
  // run holds; the descriptor stays readable, so one that came before the loop is seen at once. A
  // dialog open at the time runs a loop of its own, which is cancelled first, as Escape would.
  std::unique_ptr<QSocketNotifier> signalled;
  if (interruptions >= 0) {
    signalled = std::make_unique<QSocketNotifier>(interruptions, QSocketNotifier::Read);
    QObject::connect(signalled.get(), &QSocketNotifier::activated, &loop, [&loop, &signalled] {
      signalled->setEnabled(false);
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->isModal()) dialog->reject();
      }
      loop.exit(0);
    });
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  const bool done = loop.exec() == 1;
  QObject::disconnect(finished);
  QObject::disconnect(cancelled);
  return done;
}

int runGuiWizard(const SessionOptions& options, std::ostream& err, int interruptions,
                 void (*undoProgram)()) {
  DisplayCheck check =
      QApplication::instance() ? DisplayCheck{Display::kThere, nullptr} : displayState();
  const Display display = check.display;
  if (display == Display::kNone) {
    return fail(err, options.command,
                tr("--ui gui needs a display (set DISPLAY), or use --ui terminal"));
  }
  if (display == Display::kUnreachable) {
    return fail(
        err, options.command,
        fill(tr("--ui gui cannot reach the display %s (check DISPLAY), or use --ui terminal"),
             {jsonText(qgetenv("DISPLAY").toStdString())}));
  }
  GuiWizard::Opened opened = GuiWizard::openPane(options);
  if (!opened.gui) return fail(err, options.command, opened.error);
  int argc = 1;
  char name[] = "installpane";
  char* argv[] = {name, nullptr};
  const RuntimeFolder runtimeFolder;
  const FatalMessagesUndo fatalMessagesUndo(undoProgram);
  std::unique_ptr<QApplication> application;
  if (!QApplication::instance()) application = std::make_unique<QApplication>(argc, argv);
  check.held.reset();
  QTranslator qtTexts;
  useLanguageInQt(qtTexts);
  const std::optional<std::string> problem = opened.gui->openWindow();
  const bool finished = !problem && opened.gui->run(interruptions);
  // As the terminal does, the window leaves word of where the installation goes on.
  if (finished)
    std::cout << platform::visiblyEscaped(opened.gui->session().closingLine()) << std::endl;
  // A window closed after the hand-off leaves it standing.
  const int status = opened.gui->session().endStatus();
  // The window and the pane go before the application object.
  opened.gui.reset();
  QCoreApplication::removeTranslator(&qtTexts);
  if (problem) return fail(err, options.command, *problem);
  return status;
}

}  // namespace host::gui
