// The installer's desktop window around a host::Session: the steps on the left, the step's title
// on top, its view in the middle, Go Back and Continue at the bottom.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

#include "host/session/session.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace host::gui {

class WizardWindow : public QWidget {
  Q_OBJECT

 public:
  // paneView is the pane's loaded view; the window shows it on the pane's step but does not own it.
  WizardWindow(Session& session, QWidget& paneView, QWidget* parent = nullptr);
  ~WizardWindow() override;

  // Whether a discovery pass is gathering and how many folders it has looked at; the pane's step
  // then shows that it is still looking. A Continue that waited for the pass goes on when it ends.
  void showProgress(const SearchProgress& progress);
  bool isGathering() const { return gathering_; }
  // Continue was clicked while the pass gathered; the pane is asked once the pass has ended.
  bool isWaitingToContinue() const { return waitingToContinue_; }
  QLabel* activityLabel() const { return activityText_; }

  QPushButton* continueButton() const { return continue_; }
  QPushButton* backButton() const { return back_; }
  QLineEdit* destinationEdit() const { return destination_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* stepLabel(Wizard::Step step) const;
  QWidget* activityIndicator() const { return activity_; }
  // The summary's fields, in the order of the session's rows.
  QLineEdit* chosenFolderField() const { return summaryFields_.at(0); }
  QLineEdit* linkPathField() const { return summaryFields_.at(1); }
  QLineEdit* linkTargetField() const { return summaryFields_.at(2); }
  QLineEdit* linkTrustField() const { return summaryFields_.at(3); }
  QLineEdit* logFileField() const { return summaryFields_.at(4); }

 public slots:
  // Continue and Go Back, as the buttons and Enter do.
  void goForward();
  void goBack();

 signals:
  void stepChanged(host::Wizard::Step step);
  // The wizard went past its last step.
  void finished();
  // The user closed the window before the end.
  void cancelled();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The steps' panel, the title, the row of Go Back and Continue, and each step's page.
  QWidget* makeStepsPanel();
  QLabel* makeTitle();
  QBoxLayout* makeButtons();
  QWidget* makeIntroduction();
  QWidget* makePaneStep();
  QWidget* makeSummary();
  void chooseDestination();
  // False, having said why, when the destination typed is no folder, and when the user would not
  // have this computer's own volume.
  bool applyDestination();
  bool confirmOwnVolume();
  void showStep();
  void focusFirstControl(QWidget& page);

  Session& session_;
  QPointer<QWidget> paneView_;
  std::array<QLabel*, 3> steps_{};
  QLabel* title_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QLineEdit* destination_ = nullptr;
  QWidget* activity_ = nullptr;
  std::vector<QLineEdit*> summaryFields_;
  QPushButton* back_ = nullptr;
  QPushButton* continue_ = nullptr;
  QLabel* activityText_ = nullptr;
  bool gathering_ = false;
  bool waitingToContinue_ = false;
  bool done_ = false;
};

}  // namespace host::gui
