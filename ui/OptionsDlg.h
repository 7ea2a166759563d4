#pragma once
// The options dialog: an About page and an Options page on which the user picks one of the
// eleven quality levels. It keeps a working copy of the settings record and writes it to
// "sv.cfg" in the program folder; every creation also registers the file-manager menu for
// the four audio extensions.
#include <QDialog>
#include <memory>
#include <string>

#include "core/QualitySettings.h"
#include "platform/registry/ClassRoot.h"

class QLabel;
class QSlider;
class QTabWidget;
class QToolButton;
class QWidget;

class TFormCfg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int AboutPage = 0;
  static constexpr int OptionsPage = 1;

  // The program folder and the user's class root, with the system's MIME database.
  explicit TFormCfg(QWidget* parent = nullptr);
  // program_folder ends in "/" and holds "sv.cfg" and "svt.html".
  TFormCfg(QWidget* parent, std::string program_folder, TClassRoot class_root);

  // Makes page the active page, with the caption of that page, as a caller does.
  void ShowPage(int page);
  const TQualitySettings& WorkingCopy() const { return settings_; }

  void SaveSettings();
  void LoadSettings();
  void ResetSettings();
  void ShowLevel();
  void ShowBitrateLabels(std::int32_t mp3, std::int32_t wma, std::int32_t ogg);

 public slots:
  void TrackQualityChange();
  void BtnOKClick();
  void BtnCancelClick();
  void PageCfgChange();
  void BtnHelpClick();
  void BtnHomepageClick();
  void BtnContactClick();

 private:
  void BuildControls();
  QWidget* BuildAboutPage();
  QWidget* BuildOptionsPage();
  void FormCreate();
  void SetCaptionForPage(int page);

  std::string program_folder_;
  TClassRoot class_root_;
  TQualitySettings settings_;
  bool selecting_page_ = false;  // a caller selects a page: no caption change of its own

  QTabWidget* PageCfg = nullptr;
  QLabel* LabelQ = nullptr;
  QSlider* TrackQuality = nullptr;
  QLabel* LabelMP3 = nullptr;
  QLabel* LabelWMA = nullptr;
  QLabel* LabelOGG = nullptr;
  QToolButton* BtnHelp = nullptr;
  QToolButton* BtnOK = nullptr;
  QToolButton* BtnCancel = nullptr;
};

// Run mode "o": the dialog as the program's only window, with its design caption; closing it
// by any means ends the program.
std::unique_ptr<TFormCfg> ShowOptionsAsMainWindow();
