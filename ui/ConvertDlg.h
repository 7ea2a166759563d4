#pragma once
// The conversion window: shows one batch with per-file and overall progress and offers
// "Background" and "Abort". The batch itself is TBatchDriver; this window is its view.
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "convert/BatchDriver.h"
#include "ui/DesktopProgress.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TFormConvert : public QWidget, public TConvertView {
  Q_OBJECT
 public:
  // Creates and shows the window; started with "c" it converts the hand-off list at once.
  explicit TFormConvert(QWidget* parent = nullptr);

  TBatchDriver& Batch() { return batch_; }
  // List mode: converts the rows and ends the program.
  void ConvertList(TAudioFormat target, const std::string& folder, bool replace,
                   const std::vector<TListRow>& rows);

  void SetCurrentFileText(const std::string& text) override;
  void SetFileCounterText(const std::string& text) override;
  void SetCurrentProgress(int position, const std::string& caption) override;
  void SetOverallProgress(int position, const std::string& caption) override;
  void SetApplicationTitle(const std::string& title) override;
  void ProcessMessages() override;
  void ShowMessage(const std::string& text) override;
  void HideAndTerminate() override;

 public slots:
  void BtnMinClick();
  void BtnCancelClick();

 protected:
  void closeEvent(QCloseEvent* event) override;  // the close query
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  void FormCreate();
  // Runs one step that may raise; an error stops the batch and is shown in the error box.
  void Guarded(const std::function<void()>& step);

  TBatchDriver batch_;
  TDesktopProgress desktop_progress_;
  QElapsedTimer since_events_;  // since the window last handled its events
  bool stopped_by_error_ = false;
  bool closing_from_abort_ = false;
  bool terminating_ = false;

  QLabel* Image1 = nullptr;
  QGroupBox* GB1 = nullptr;
  QLineEdit* EditFP = nullptr;
  QProgressBar* FP = nullptr;
  QGroupBox* GB2 = nullptr;
  QLabel* LabelTP = nullptr;
  QProgressBar* TP = nullptr;
  QPushButton* BtnMin = nullptr;
  QPushButton* BtnCancel = nullptr;
};
