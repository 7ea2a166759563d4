#pragma once
// The tag editor: a small window beside the main window that edits the title and the five
// tag texts of one row of the main window's list before the conversion.
#include <QWidget>

#include "core/ListRow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFileListView;

class TFormTag : public QWidget {
  Q_OBJECT
 public:
  // Creates the window hidden; Apply writes into list, the main window's list, which
  // outlives the editor.
  explicit TFormTag(TFileListView& list);

  // Empties the four text fields; genre "Other", year "1900".
  void ClearTags();
  // Fills the fields from a row. A WAV row leaves them as they are; a genre given by
  // number or by name, and a year, that the lists lack leave their box unselected.
  void LoadRow(const TListRow& row);

  QLabel* Image1 = nullptr;
  QLineEdit* EditAlbum = nullptr;
  QLineEdit* EditArtist = nullptr;
  QLineEdit* EditComment = nullptr;
  QComboBox* ComboGenre = nullptr;
  QLineEdit* EditSongname = nullptr;
  QComboBox* ComboYear = nullptr;
  QPushButton* BtnApply = nullptr;

 public slots:
  // Writes the fields into the first row selected now, then hides the editor.
  void BtnApplyClick();

 private:
  void BuildControls();

  TFileListView& list_;
};
