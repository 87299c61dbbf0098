#include "host/gui/view_loader.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUiLoader>

namespace host::gui {
namespace {

constexpr char kInstallations[] = "uiCSInstallations";
constexpr char kBrowse[] = "uiBrowseBtn";
constexpr char kFolder[] = "mPathOfSelectedApp";

std::string missing(const QString& path, const char* kind, const char* name) {
  return "the view description " + path.toStdString() + " has no " + kind + " named " + name;
}

std::string refused(const char* name) { return std::string("the pane has no outlet ") + name; }

}  // namespace

PaneView::PaneView(std::unique_ptr<QWidget> widget, QComboBox& installations, QPushButton& browse,
                   std::unique_ptr<QtTextFieldCell> folder)
    : widget_(widget.release()),
      installations_(installations),
      browse_(browse),
      folder_(std::move(folder)) {}

PaneView::~PaneView() { delete widget_; }

void PaneView::sendActionsTo(ActionSink sink) {
  const bool first = !sink_;
  sink_ = std::move(sink);
  if (!first) return;
  // activated is the user's choice alone; the pane's own selections do not emit it.
  QObject::connect(installations_.widget(), &QComboBox::activated, installations_.widget(),
                   [this] { sink_("installationChanged:", installations_); });
  QObject::connect(browse_.widget(), &QPushButton::clicked, browse_.widget(),
                   [this] { sink_("browseBtnClick:", browse_); });
}

std::variant<std::unique_ptr<PaneView>, std::string> loadPaneView(const std::string& paneBundlePath,
                                                                  const std::string& className) {
  const QDir resources(
      QDir(QString::fromStdString(paneBundlePath)).filePath(QStringLiteral("Contents/Resources")));
  const QString path = resources.filePath(QString::fromStdString(className) + ".ui");

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return "cannot read the view description " + path.toStdString() + ": " +
           file.errorString().toStdString();
  }
  QUiLoader loader;
  loader.setWorkingDirectory(resources);
  std::unique_ptr<QWidget> widget(loader.load(&file));
  if (!widget) {
    return "the view description " + path.toStdString() +
           " cannot be loaded: " + loader.errorString().toStdString();
  }

  auto* installations = widget->findChild<QComboBox*>(kInstallations);
  if (!installations) return missing(path, "QComboBox", kInstallations);
  auto* browse = widget->findChild<QPushButton*>(kBrowse);
  if (!browse) return missing(path, "QPushButton", kBrowse);
  std::unique_ptr<QtTextFieldCell> folder;
  if (auto* line = widget->findChild<QLineEdit*>(kFolder)) {
    folder = std::make_unique<QtTextFieldCell>(*line);
  } else if (auto* label = widget->findChild<QLabel*>(kFolder)) {
    folder = std::make_unique<QtTextFieldCell>(*label);
  } else {
    return missing(path, "QLineEdit or QLabel", kFolder);
  }
  return std::make_unique<PaneView>(std::move(widget), *installations, *browse, std::move(folder));
}

std::optional<std::string> connectPaneView(PaneView& view, platform::InstallerPane& pane) {
  if (!pane.connectOutlet(kInstallations, view.installations())) return refused(kInstallations);
  if (!pane.connectOutlet(kBrowse, view.browseButton())) return refused(kBrowse);
  if (!pane.connectOutlet(kFolder, view.folderField())) return refused(kFolder);
  view.sendActionsTo([&pane](std::string_view action, platform::Control& sender) {
    pane.sendAction(action, sender);
  });
  return std::nullopt;
}

std::variant<std::unique_ptr<PaneView>, std::string> loadPaneView(const std::string& paneBundlePath,
                                                                  platform::InstallerPane& pane) {
  auto loaded = loadPaneView(paneBundlePath, pane.className());
  if (auto* view = std::get_if<std::unique_ptr<PaneView>>(&loaded)) {
    if (std::optional<std::string> problem = connectPaneView(**view, pane)) return *problem;
  }
  return loaded;
}

}  // namespace host::gui
