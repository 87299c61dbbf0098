#include "host/gui/view_loader.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <QUiLoader>

#include "finder/display_name.h"
#include "host/gui/installation_item_delegate.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_view.h"

namespace host::gui {
namespace {

// The view's control for outlet, of the kind Widget.
template <class Widget>
Widget* control(const QWidget& view, PaneOutlet outlet) {
  const std::string_view name = outletName(outlet);
  return view.findChild<Widget*>(
      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

std::string missing(const QString& path, const char* kind, PaneOutlet outlet) {
  return fill(tr("the view description %s has no %s named %s"),
              {jsonText(path.toStdString()), kind, std::string(outletName(outlet))});
}

// The form's texts (its labels and tooltips) are translated in the wizard's catalogue, where
// xgettext puts them (po/qt-designer.its); the loader asks the application's translators.
class CatalogueTranslator : public QTranslator {
 public:
  explicit CatalogueTranslator(std::string displayName) : displayName_(std::move(displayName)) {}
  QString translate(const char* /*context*/, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    // The view's texts name the pane's target as the pane's own do, with %@.
    return QString::fromStdString(finder::withDisplayName(host::tr(source), displayName_));
  }
  bool isEmpty() const override { return false; }

 private:
  std::string displayName_;
};

}  // namespace

PaneForm::~PaneForm() { delete widget_; }

std::optional<std::string> PaneForm::load(const std::string& paneBundlePath,
                                          const finder::PaneProfile& pane) {
  const QDir resources(
      QDir(QString::fromStdString(paneBundlePath)).filePath(QStringLiteral("Contents/Resources")));
  const QString path = resources.filePath(QString::fromStdString(pane.className) + ".ui");

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return fill(tr("cannot read the view description %s: %s"),
                {jsonText(path.toStdString()), file.errorString().toStdString()});
  }
  QUiLoader loader;
  loader.setWorkingDirectory(resources);
  CatalogueTranslator translator(pane.app.appDisplayName);
  QCoreApplication::installTranslator(&translator);
  std::unique_ptr<QWidget> widget(loader.load(&file));
  QCoreApplication::removeTranslator(&translator);
  if (!widget) {
    return fill(tr("the view description %s cannot be loaded: %s"),
                {jsonText(path.toStdString()), loader.errorString().toStdString()});
  }

  auto* installations = control<QComboBox>(*widget, PaneOutlet::kInstallations);
  if (!installations) return missing(path, "QComboBox", PaneOutlet::kInstallations);
  auto* browse = control<QPushButton>(*widget, PaneOutlet::kBrowseButton);
  if (!browse) return missing(path, "QPushButton", PaneOutlet::kBrowseButton);
  auto* line = control<QLineEdit>(*widget, PaneOutlet::kSelectedFolder);
  auto* label = control<QLabel>(*widget, PaneOutlet::kSelectedFolder);
  if (!line && !label) return missing(path, "QLineEdit or QLabel", PaneOutlet::kSelectedFolder);
  // A label's text holds the pane's display name, read from its bundle: shown as it is, never as
  // markup that Qt would guess it to be.
  for (QLabel* text : widget->findChildren<QLabel*>()) text->setTextFormat(Qt::PlainText);

  installations_.bind(*installations);
  installations->setItemDelegate(new InstallationItemDelegate(installations));
  browse_.bind(*browse);
  if (line) {
    folder_.bind(*line);
  } else {
    folder_.bind(*label);
  }
  // activated is the person's choice alone; the pane's own selections do not emit it.
  QObject::connect(installations, &QComboBox::activated, installations, [this](int index) {
    if (actions_.chose) actions_.chose(index);
  });
  QObject::connect(browse, &QPushButton::clicked, browse, [this] {
    if (actions_.browseClicked) actions_.browseClicked();
  });
  delete widget_;
  widget_ = widget.release();
  return std::nullopt;
}

}  // namespace host::gui
