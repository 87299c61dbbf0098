#include "host/gui/wizard_window.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "host/gui/bundle_open_dialog.h"
#include "host/gui/qt_controls.h"
#include "host/gui/ui_text.h"
#include "host/session/destination.h"
#include "host/session/messages.h"

namespace host::gui {
namespace {

constexpr int kStepCount = 3;

int pageOf(Wizard::Step step) {
  switch (step) {
    case Wizard::Step::kIntroduction:
      return 0;
    case Wizard::Step::kPane:
      return 1;
    case Wizard::Step::kSummary:
    case Wizard::Step::kFinished:
      return 2;
  }
  return 0;
}

QLineEdit* readOnlyField(const QString& accessibleName) {
  auto* field = new QLineEdit;
  field->setReadOnly(true);
  field->setFrame(false);
  field->setAccessibleName(accessibleName);
  return field;
}

QLabel* wrappedText(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  return label;
}

void setFieldText(QLineEdit& field, const QString& text, FieldText kind = FieldText::kPlain) {
  showElidedInMiddle(field, text, kind);
}

}  // namespace

WizardWindow::WizardWindow(Session& session, QWidget& paneView, QWidget* parent)
    : QWidget(parent), session_(session), paneView_(&paneView) {
  setWindowTitle(uiText("Installer"));

  pages_ = new QStackedWidget;
  pages_->addWidget(makeIntroduction());
  pages_->addWidget(makePaneStep());
  pages_->addWidget(makeSummary());

  auto* separator = new QFrame;
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  auto* content = new QVBoxLayout;
  content->setContentsMargins(20, 16, 20, 16);
  content->setSpacing(14);
  content->addWidget(makeTitle());
  content->addWidget(pages_, 1);
  content->addWidget(separator);
  content->addLayout(makeButtons());

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* edge = new QFrame;
  edge->setFrameShape(QFrame::VLine);
  edge->setFrameShadow(QFrame::Sunken);
  layout->addWidget(makeStepsPanel());
  layout->addWidget(edge);
  layout->addLayout(content, 1);

  showStep();
  // As tall as the tallest step needs and no taller, so that no step sits above a void; wide
  // enough for a volume's path and an installation's name side by side.
  resize(std::max(820, sizeHint().width()), std::max(minimumHeight(), sizeHint().height()));
}

QWidget* WizardWindow::makeStepsPanel() {
  auto* sidebar = new QFrame;
  sidebar->setAutoFillBackground(true);
  sidebar->setBackgroundRole(QPalette::AlternateBase);
  // A fixed width, so the marks of the current step do not move the page beside them.
  sidebar->setFixedWidth(210);
  sidebar->setAccessibleName(uiText("Steps"));
  auto* stepsLayout = new QVBoxLayout(sidebar);
  stepsLayout->setContentsMargins(16, 20, 16, 20);
  stepsLayout->setSpacing(12);
  for (QLabel*& step : steps_) {
    step = new QLabel;
    step->setWordWrap(true);
    step->setTextFormat(Qt::PlainText);
    stepsLayout->addWidget(step);
  }
  stepsLayout->addStretch(1);
  return sidebar;
}

QLabel* WizardWindow::makeTitle() {
  title_ = new QLabel;
  title_->setTextFormat(Qt::PlainText);
  // A long title in a narrow window takes a second line rather than losing its end.
  title_->setWordWrap(true);
  title_->setAccessibleName(uiText("Step title"));
  QFont titleFont = title_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
  titleFont.setBold(true);
  title_->setFont(titleFont);
  return title_;
}

QBoxLayout* WizardWindow::makeButtons() {
  back_ = new QPushButton(uiText("Go Back"));
  continue_ = new QPushButton(uiText("Continue"));
  continue_->setDefault(true);
  connect(back_, &QPushButton::clicked, this, &WizardWindow::goBack);
  connect(continue_, &QPushButton::clicked, this, &WizardWindow::goForward);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(back_);
  buttons->addWidget(continue_);
  return buttons;
}

WizardWindow::~WizardWindow() {
  // The pane's view belongs to whoever loaded it, not to the window.
  if (paneView_) paneView_->setParent(nullptr);
}

QWidget* WizardWindow::makeIntroduction() {
  auto* page = new QWidget;
  destination_ = new QLineEdit;
  destination_->setAccessibleName(uiText("Destination"));
  destination_->setPlaceholderText(uiText("This computer's own volume"));
  destination_->setText(shownName(session_.destination().value_or(std::string())));
  auto* choose = new QPushButton(uiText("Choose…"));
  choose->setObjectName(QStringLiteral("chooseDestination"));
  choose->setAccessibleDescription(uiText("Choose the destination volume's folder"));
  connect(choose, &QPushButton::clicked, this, &WizardWindow::chooseDestination);

  auto* label = new QLabel(uiText("&Destination:"));
  label->setBuddy(destination_);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(destination_, 1);
  row->addWidget(choose);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  layout->addWidget(wrappedText(uiText(
      "This installer puts a plug-in into an installed copy of its application. It looks for "
      "the copies on the destination volume and asks you which one to use.")));
  layout->addLayout(row);
  layout->addWidget(
      wrappedText(uiText("Leave the destination empty to install on this computer's "
                         "own volume. Click Continue to go on.")));
  layout->addStretch(1);
  return page;
}

QWidget* WizardWindow::makePaneStep() {
  auto* page = new QWidget;
  auto* busy = new QProgressBar;
  // No range: a bar that moves for as long as the pass takes.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setMaximumWidth(160);
  busy->setAccessibleName(uiText("Looking for installations"));
  activity_ = new QWidget;
  auto* activityLayout = new QHBoxLayout(activity_);
  activityLayout->setContentsMargins(0, 0, 0, 0);
  activityLayout->addWidget(busy);
  activityText_ = new QLabel(uiText("Looking for installations…"));
  activityLayout->addWidget(activityText_, 1);
  activity_->setVisible(false);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  // The activity right under the list it is about to fill, not at the bottom of the page.
  layout->addWidget(paneView_);
  layout->addWidget(activity_);
  layout->addStretch(1);
  return page;
}

QWidget* WizardWindow::makeSummary() {
  auto* page = new QWidget;
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  for (const Wizard::SummaryRow& row : session_.summary()) {
    const QString label = QString::fromStdString(row.label);
    // The field is named by its label, without the colon a reader needs no telling of.
    QString name = label.trimmed();
    while (name.endsWith(u':') || name.endsWith(QChar(0xFF1A))) name.chop(1);
    QLineEdit* field = readOnlyField(name.trimmed());
    form->addRow(label, field);
    summaryFields_.push_back(field);
  }

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  layout->addWidget(wrappedText(
      uiText("The plug-in goes into the installation below. Click Finish to end the installer.")));
  layout->addLayout(form);
  layout->addStretch(1);
  return page;
}

QLabel* WizardWindow::stepLabel(Wizard::Step step) const {
  return steps_[static_cast<std::size_t>(pageOf(step))];
}

void WizardWindow::showProgress(const SearchProgress& progress) {
  const bool gathering = progress.gathering;
  gathering_ = gathering;
  activity_->setVisible(gathering);
  if (gathering) {
    const QString count = QString::fromStdString(progress.countText(
        QLocale().toString(static_cast<qulonglong>(progress.foldersLookedAt)).toStdString()));
    const QString doing = waitingToContinue_
                              ? QString::fromUtf8(host::tr("Waiting for the search to finish…"))
                              : uiText("Looking for installations…");
    activityText_->setText(doing + QStringLiteral("  ") + count);
  }
  // The Continue that waited goes no further: the list is shown, to be continued from again.
  if (!gathering && waitingToContinue_) {
    waitingToContinue_ = false;
    continue_->setEnabled(true);
  }
}

void WizardWindow::goForward() {
  if (session_.step() == Wizard::Step::kIntroduction && !applyDestination()) return;
  const Session::Forward forward = session_.goForward();
  if (forward == Session::Forward::kWaiting) {
    // Waits in the event loop, for showProgress to end.
    waitingToContinue_ = true;
    continue_->setEnabled(false);
    return;
  }
  if (session_.step() == Wizard::Step::kFinished) {
    done_ = true;
    emit finished();
    close();
    return;
  }
  showStep();
  if (forward == Session::Forward::kMoved) emit stepChanged(session_.step());
}

void WizardWindow::goBack() {
  if (waitingToContinue_) {
    waitingToContinue_ = false;
    continue_->setEnabled(true);
  }
  if (session_.goBack()) {
    showStep();
    emit stepChanged(session_.step());
  }
}

void WizardWindow::chooseDestination() {
  BundleOpenDialog dialog(this);
  dialog.setWindowTitle(uiText("Choose the Destination"));
  dialog.setCanChooseFiles(false);
  dialog.setCanChooseDirectories(true);
  // The field reads as the terminal's prompt reads a destination, its escapes back as bytes.
  if (const std::optional<std::string> typed =
          host::destinationPath(destination_->text().toStdString()))
    dialog.setDirectory(QByteArray::fromStdString(*typed));
  if (dialog.exec() == QDialog::Accepted && !dialog.chosenNativePaths().isEmpty()) {
    destination_->setText(shownName(dialog.chosenNativePaths().first()));
    // The user's choice as much as a typed one, asked about alike when it is the root folder.
    destination_->setModified(true);
  }
}

bool WizardWindow::applyDestination() {
  // The folder asked about is the one taken, wherever the typed path leads by then.
  const Wizard::DestinationChoice choice =
      Wizard::findDestination(host::destinationPath(destination_->text().toStdString()));
  // As the terminal asks of an answer at its prompt: only what the user changed is asked about,
  // so the destination the run started with goes on as it is.
  if (destination_->isModified() && choice.isOwnVolume() && !confirmOwnVolume()) {
    destination_->setFocus();
    return false;
  }
  const std::optional<std::string> problem = session_.setDestination(choice);
  if (!problem) return true;
  // The user stays on the introduction to choose again, told of the path as the field reads it.
  const std::string typed =
      host::destinationPath(destination_->text().toStdString()).value_or(std::string());
  // Plain text, as every alert that names a folder: Qt would draw a path holding "<h1>" as markup.
  QMessageBox box(QMessageBox::Warning, uiText("Destination"),
                  QString::fromStdString(host::refusedDestination(
                      isolatedPath(shownName(typed), layoutDirection()).toStdString(), *problem)),
                  QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
  destination_->setFocus();
  return false;
}

bool WizardWindow::confirmOwnVolume() {
  QMessageBox box(QMessageBox::Warning, uiText("Destination"),
                  QString::fromStdString(ownVolumeWarning()), QMessageBox::NoButton, this);
  box.setTextFormat(Qt::PlainText);
  QPushButton* goOn = box.addButton(uiText("Continue"), QMessageBox::AcceptRole);
  QPushButton* keep = box.addButton(uiText("Cancel"), QMessageBox::RejectRole);
  // The terminal goes on only on a typed y: here Return and Escape keep the destination.
  box.setDefaultButton(keep);
  box.setEscapeButton(keep);
  box.exec();
  return box.clickedButton() == goOn;
}

void WizardWindow::showStep() {
  const Wizard::Step step = session_.step();
  const int current = pageOf(step);
  const std::array<QString, kStepCount> names = {
      uiText("Introduction"), QString::fromStdString(drawnPaneText(session_.paneTitle())),
      uiText("Summary")};
  for (int i = 0; i < kStepCount; ++i) {
    QLabel& label = *steps_[static_cast<std::size_t>(i)];
    const bool isCurrent = i == current;
    // Done, current and coming steps are told apart by their mark, not by colour alone.
    const QString mark = i < current ? QStringLiteral("✓")
                         : isCurrent ? QStringLiteral("●")
                                     : QStringLiteral("○");
    label.setText(mark + QStringLiteral("  ") + names[static_cast<std::size_t>(i)]);
    QFont font = label.font();
    font.setBold(isCurrent);
    label.setFont(font);
    label.setEnabled(i <= current);
    label.setAccessibleName(names[static_cast<std::size_t>(i)]);
    label.setAccessibleDescription(isCurrent ? uiText("current step") : QString());
  }

  const QString stepTitle = QString::fromStdString(drawnPaneText(session_.stepTitle()));
  title_->setText(stepTitle);
  // TRANSLATORS: the window's title; %1 is the step's title.
  setWindowTitle(uiText("Installer – %1").arg(stepTitle));
  if (step == Wizard::Step::kIntroduction) {
    destination_->setText(shownName(session_.destination().value_or(std::string())));
  }
  if (step == Wizard::Step::kSummary) {
    const std::vector<Wizard::SummaryRow> rows = session_.summary();
    for (std::size_t i = 0; i < rows.size() && i < summaryFields_.size(); ++i) {
      const bool path = rows[i].kind == Wizard::SummaryRow::Kind::kPath;
      setFieldText(*summaryFields_[i],
                   path ? shownName(rows[i].value) : QString::fromStdString(rows[i].value),
                   path ? FieldText::kPath : FieldText::kPlain);
    }
  }
  back_->setEnabled(step == Wizard::Step::kPane || step == Wizard::Step::kSummary);
  continue_->setText(step == Wizard::Step::kSummary ? uiText("Finish") : uiText("Continue"));

  QWidget* page = pages_->widget(current);
  const bool changed = pages_->currentWidget() != page;
  pages_->setCurrentWidget(page);
  if (changed) focusFirstControl(*page);
}

void WizardWindow::focusFirstControl(QWidget& page) {
  for (QWidget* widget = nextInFocusChain(); widget && widget != this;
       widget = widget->nextInFocusChain()) {
    if (page.isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) &&
        widget->isEnabled() && widget->isVisibleTo(&page)) {
      widget->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  continue_->setFocus(Qt::TabFocusReason);
}

void WizardWindow::keyPressEvent(QKeyEvent* event) {
  // Enter continues wherever the focus is, unless the focused control takes the key itself (an
  // open list does); dialogs are windows of their own and keep their keys.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (continue_->isEnabled()) continue_->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void WizardWindow::closeEvent(QCloseEvent* event) {
  if (!done_) emit cancelled();
  event->accept();
}

}  // namespace host::gui
