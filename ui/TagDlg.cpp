/*
 * Builds the tag editor's controls at fixed pixel positions and moves a row's title and tag texts
 * between them and the file list. LoadRow copies a row into the fields, matching the genre by
 * number or by case-insensitive name and the year by exact text. ClearTags resets the fields
 * instead. BtnApplyClick reads the fields back into a copy of the first selected row, stores it
 * with SetRow and hides the window. BuildControls runs in the constructor because every other
 * member uses the widget pointers it sets.
 */
#include "ui/TagDlg.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

#include "core/AudioFormat.h"
#include "core/GenreList.h"
#include "core/Text.h"
#include "ui/FileListView.h"
#include "ui/TagDlgArt.h"

namespace {

constexpr int FormWidth = 252;
constexpr int FormHeight = 235;
constexpr int FieldLeft = 84;
constexpr int FieldWidth = 160;
constexpr int FieldHeight = 21;
constexpr int FirstFieldTop = 48;
constexpr int FieldPitch = 26;
// Genre position that ClearTags selects.
constexpr int OtherGenre = 12;
constexpr int FirstYear = 1900;
// Inclusive range giving 121 year items, so index 0 is 1900 and "1999" sits at index 99.
constexpr int LastYear = 2020;

// The number a genre text gives as a whole: decimal digits with an optional sign. A
// number too large for the counter still is a number, one that names no genre.
std::optional<long long> GenreTextNumber(std::string_view text) {
  std::string_view digits = text;
  // The sign is noted before it is stripped, so "+5" gives 5 and "-3" gives -3, which GenreIndexOf
  // then rejects.
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  // Any non-digit, as in "12a", makes the text no number, and GenreIndexOf then matches it as a
  // name.
  for (const char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // After the digit check only overflow can fail here. A twenty-digit text becomes the largest
  // value, which is beyond the list, so it names no genre and is never tried as a name.
  if (error != std::errc() || end != digits.data() + digits.size())
    return std::numeric_limits<long long>::max();
  return negative ? -value : value;
}

// The position of the genre named by text as a whole, regardless of letter case; -1 for
// none.
int GenreIndexOf(std::string_view text) {
  // A numeric text never falls back to name matching.
  if (const std::optional<long long> number = GenreTextNumber(text))
    return *number >= 0 && *number < static_cast<long long>(GenreList.size())
               ? static_cast<int>(*number)
               : -1;
  const std::string wanted = LowerAscii(text);
  for (std::size_t k = 0; k < GenreList.size(); ++k)
    if (LowerAscii(GenreList[k]) == wanted) return static_cast<int>(k);
  return -1;
}

QLineEdit* TextField(QWidget* parent, const char* name, int top) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QLatin1String(name));
  field->setMaxLength(std::numeric_limits<int>::max());  // the fields have no length limit
  field->setGeometry(FieldLeft, top, FieldWidth, FieldHeight);
  return field;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TFormTag::TFormTag(TFileListView& list)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      list_(list) {
  BuildControls();
}

void TFormTag::BuildControls() {
  setObjectName(QStringLiteral("FormTag"));
  setWindowTitle(QStringLiteral("Modify Tags"));
  QFont form_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  form_font.setPixelSize(11);
  setFont(form_font);
  setFixedSize(FormWidth, FormHeight);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(2, 2, TagBannerWidth, TagBannerHeight);
  // The pixel ratio is read once here, so the banner keeps the density the window had when it was
  // built.
  Image1->setPixmap(TagBanner(devicePixelRatioF()));

  const char* captions[] = {"Album:", "Artist:", "Comment:", "Genre:", "Song Name:", "Year:"};
  for (int i = 0; i < 6; ++i) {
    auto* label = new QLabel(QLatin1String(captions[i]), this);
    // Row i starts at 48 + 26 * i, so the Year label (i = 5) is at 178. Its width of 72 ends at
    // 80, leaving 4 px before the fields at 84. The captions follow the order of the fields below.
    label->setGeometry(8, FirstFieldTop + i * FieldPitch, FieldLeft - 12, FieldHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  EditAlbum = TextField(this, "EditAlbum", FirstFieldTop);
  EditArtist = TextField(this, "EditArtist", FirstFieldTop + FieldPitch);
  EditComment = TextField(this, "EditComment", FirstFieldTop + 2 * FieldPitch);

  ComboGenre = new QComboBox(this);
  ComboGenre->setObjectName(QStringLiteral("ComboGenre"));
  // Not editable, so currentText is a list entry, or empty when no entry is selected.
  ComboGenre->setEditable(false);
  for (const char* genre : GenreList) ComboGenre->addItem(QString::fromUtf8(genre));
  ComboGenre->setGeometry(FieldLeft, FirstFieldTop + 3 * FieldPitch, FieldWidth, FieldHeight);

  EditSongname = TextField(this, "EditSongname", FirstFieldTop + 4 * FieldPitch);

  ComboYear = new QComboBox(this);
  ComboYear->setObjectName(QStringLiteral("ComboYear"));
  ComboYear->setEditable(true);
  // Typed years are taken as they stand, never added to the list.
  ComboYear->setInsertPolicy(QComboBox::NoInsert);
  // Raises the line edit's default length limit so typed years are not cut short.
  ComboYear->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
  for (int year = FirstYear; year <= LastYear; ++year) ComboYear->addItem(QString::number(year));
  ComboYear->setGeometry(FieldLeft, FirstFieldTop + 5 * FieldPitch, FieldWidth, FieldHeight);

  BtnApply = new QPushButton(QStringLiteral("Apply"), this);
  BtnApply->setObjectName(QStringLiteral("BtnApply"));
  BtnApply->setAutoDefault(false);
  // 252 - 8 - 75 = 169 and 235 - 8 - 25 = 202 place the button in the bottom-right corner with an
  // 8 px margin.
  BtnApply->setGeometry(FormWidth - 8 - 75, FormHeight - 8 - 25, 75, 25);
  connect(BtnApply, &QPushButton::clicked, this, &TFormTag::BtnApplyClick);

  setTabOrder(EditAlbum, EditArtist);
  setTabOrder(EditArtist, EditComment);
  setTabOrder(EditComment, ComboGenre);
  setTabOrder(ComboGenre, EditSongname);
  setTabOrder(EditSongname, ComboYear);
  setTabOrder(ComboYear, BtnApply);
}

void TFormTag::ClearTags() {
  EditAlbum->clear();
  EditArtist->clear();
  EditComment->clear();
  EditSongname->clear();
  ComboGenre->setCurrentIndex(OtherGenre);
  ComboYear->setCurrentIndex(0);
}

void TFormTag::LoadRow(const TListRow& row) {
  if (AudioFormatOf(row.Path()) == TAudioFormat::WAV) return;
  EditSongname->setText(Text(row.Caption));
  EditAlbum->setText(Text(row.Album()));
  EditArtist->setText(Text(row.Artist()));
  EditComment->setText(Text(row.Comment()));
  // An unknown genre gives -1, which leaves nothing selected. Applying then writes an empty genre.
  ComboGenre->setCurrentIndex(GenreIndexOf(row.Genre()));
  // Exact, case-sensitive match: "1850" or " 1999" find nothing.
  const int year = ComboYear->findText(Text(row.Year()), Qt::MatchExactly);
  ComboYear->setCurrentIndex(year);
  // Blanks the edit text so no earlier year stays shown. Applying writes it empty unless the user
  // types one.
  if (year < 0) ComboYear->setEditText(QString());
}

void TFormTag::BtnApplyClick() {
  const std::vector<int> selected = list_.SelectedRows();
  if (selected.empty()) return;
  // The row is edited as a copy and written back by SetRow. Only the first selected row changes,
  // however many are selected.
  TListRow row = list_.Row(selected.front());
  row.Caption = EditSongname->text().toStdString();
  row.Album() = EditAlbum->text().toStdString();
  row.Artist() = EditArtist->text().toStdString();
  row.Comment() = EditComment->text().toStdString();
  row.Genre() = ComboGenre->currentText().toStdString();
  // On the editable year box this is the edit text, so a typed year missing from the list is
  // stored as typed.
  row.Year() = ComboYear->currentText().toStdString();
  list_.SetRow(selected.front(), row);
  hide();
}
