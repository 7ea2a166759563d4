// The tag editor on the offscreen platform: its controls, loading a row (WAV rows, genres
// by number or name, years outside the list), Apply into the row selected at that moment,
// the placement beside the main window and the close box.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "core/GenreList.h"
#include "tests/gui/RecordingShell.h"
#include "ui/AddFileDlg.h"
#include "ui/TagDlg.h"

namespace {

// Fills every field with a distinct text, e.g. path "/m/third.mp3" gives caption "Caption of
// /m/third.mp3", so a test can tell which fields Apply rewrote and which it left.
TListRow Row(const std::string& path, const std::string& genre, const std::string& year) {
  TListRow row;
  row.Caption = "Caption of " + path;
  row.Duration() = "00 : 01";
  row.Path() = path;
  row.Album() = "The Album";
  row.Artist() = "The Artist";
  row.Comment() = "The Comment";
  row.Genre() = genre;
  row.Year() = year;
  // The picture index follows the path's audio format.
  row.ImageIndex = static_cast<int>(AudioFormatOf(path));
  return row;
}

// Shorthand for comparing standard strings with widget texts.
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

class TagDlgTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> program_;

  // The editor is reached through the main window's FormTag, which each new form builds.
  std::unique_ptr<TFormDlg> NewForm() {
    return std::make_unique<TFormDlg>((program_->path() + "/").toStdString());
  }

  // Clears first so only the listed rows are selected; every index must exist, or topLevelItem
  // gives null.
  static void Select(TFormDlg& form, std::initializer_list<int> rows) {
    form.LVFiles->clearSelection();
    for (const int row : rows) form.LVFiles->topLevelItem(row)->setSelected(true);
  }

 private slots:
  // Each test gets a fresh program folder.
  void init() { program_ = std::make_unique<QTemporaryDir>(); }

  void showsItsControls() {
    auto form = NewForm();
    TFormTag& tag = *form->FormTag;
    QVERIFY(tag.isHidden());
    QCOMPARE(tag.windowTitle(), QString("Modify Tags"));
    QCOMPARE(tag.size(), QSize(252, 235));
    QVERIFY(tag.windowFlags().testFlag(Qt::Tool));
    QVERIFY(tag.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!tag.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Equal minimum and maximum sizes fix the editor at 252 by 235.
    QCOMPARE(tag.minimumSize(), tag.maximumSize());
    QCOMPARE(tag.font().pixelSize(), 11);
    QCOMPARE(tag.Image1->size(), QSize(248, 40));
    QCOMPARE(tag.BtnApply->text(), QString("Apply"));
    for (QWidget* field :
         std::initializer_list<QWidget*>{tag.EditAlbum, tag.EditArtist, tag.EditComment,
                                         tag.ComboGenre, tag.EditSongname, tag.ComboYear})
      QCOMPARE(field->width(), 160);

    // The genre list holds 116 entries in GenreList order and cannot be typed into, so only listed
    // genres can be chosen.
    QCOMPARE(tag.ComboGenre->count(), 116);
    QVERIFY(!tag.ComboGenre->isEditable());
    for (int i = 0; i < 116; ++i) QCOMPARE(tag.ComboGenre->itemText(i), QString(GenreList[i]));
    QCOMPARE(tag.ComboGenre->itemText(81), QString("Folk/Rock"));
    // The years run from 1900 to 2020 (1900 + 120), and the box is editable, so any year can be
    // typed.
    QCOMPARE(tag.ComboYear->count(), 121);
    QVERIFY(tag.ComboYear->isEditable());
    for (int i = 0; i < 121; ++i) QCOMPARE(tag.ComboYear->itemText(i), QString::number(1900 + i));

    // The Tab key walks Album, Artist, Comment, Genre, Song Name, Year, Apply.
    const QList<QWidget*> order{tag.EditAlbum,    tag.EditArtist, tag.EditComment, tag.ComboGenre,
                                tag.EditSongname, tag.ComboYear,  tag.BtnApply};
    // Steps through the focus chain, skipping a field's own inner parts and its focus proxy (e.g.
    // the line edit inside the editable year box) and widgets that take no Tab focus.
    for (int i = 0; i + 1 < order.size(); ++i) {
      QWidget* next = order[i]->nextInFocusChain();
      while (next->focusProxy() == order[i] || next->parentWidget() == order[i] ||
             !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
      QCOMPARE(next, order[i + 1]);
    }

    // No length limit on the text fields.
    const QString long_text(5000, QChar('x'));
    tag.EditComment->setText(long_text);
    QCOMPARE(tag.EditComment->text(), long_text);
    tag.ComboYear->setEditText(long_text);
    QCOMPARE(tag.ComboYear->currentText(), long_text);

    // Every label holds its text, and the banner is a real picture.
    for (const QLabel* label : tag.findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      // A label fits when its size hint is no larger than its size in either direction.
      QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
      QVERIFY2(label->sizeHint().height() <= label->height(), qPrintable(label->text()));
    }
    const QImage banner = tag.Image1->pixmap().toImage();
    QVERIFY(!banner.isNull());
    QSet<QRgb> colours;
    // Samples every fourth pixel in both directions; more than 20 distinct colours rules out a
    // flat fill.
    for (int x = 0; x < banner.width(); x += 4)
      for (int y = 0; y < banner.height(); y += 4) colours.insert(banner.pixel(x, y));
    QVERIFY(colours.size() > 20);
  }

  void loadsTheFirstSelectedRow_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("genre");
    QTest::addColumn<QString>("year");
    // loaded false means the text fields are expected empty; appliedGenre is the genre Apply
    // writes back.
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("shownGenre");
    QTest::addColumn<QString>("shownYear");
    QTest::addColumn<QString>("appliedGenre");
    // A WAV row loads none of its fields; the genre shows Other and the year 1900, and Apply
    // writes those.
    QTest::newRow("a WAV row: cleared fields, Other, 1900") << "/m/a.wav"
                                                            << "Jazz"
                                                            << "1999" << false << "Other"
                                                            << "1900"
                                                            << "Other";
    QTest::newRow("genre 17 is Rock") << "/m/a.mp3"
                                      << "17"
                                      << "1999" << true << "Rock"
                                      << "1999"
                                      << "Rock";
    // Genre names match regardless of case.
    QTest::newRow("genre rock in lower case is Rock") << "/m/a.ogg"
                                                      << "rock"
                                                      << "2020" << true << "Rock"
                                                      << "2020"
                                                      << "Rock";
    // A signed number is read as an index: "+0" gives the first entry, Blues.
    QTest::newRow("a signed number") << "/m/a.wma"
                                     << "+0"
                                     << "1900" << true << "Blues"
                                     << "1900"
                                     << "Blues";
    // A number in brackets matches neither a name nor an index, so no genre is shown or written.
    QTest::newRow("genre (17) matches nothing") << "/m/a.mp3"
                                                << "(17)"
                                                << "1999" << true << ""
                                                << "1999"
                                                << "";
    // Valid indexes are 0 to 115; 116 and -1 select nothing.
    QTest::newRow("a number past the list") << "/m/a.mp3"
                                            << "116"
                                            << "1999" << true << ""
                                            << "1999"
                                            << "";
    QTest::newRow("a negative number") << "/m/a.mp3"
                                       << "-1"
                                       << "1999" << true << ""
                                       << "1999"
                                       << "";
    // A number too large for any integer type also selects nothing.
    QTest::newRow("a number past any counter") << "/m/a.mp3"
                                               << "99999999999999999999999"
                                               << "1999" << true << ""
                                               << "1999"
                                               << "";
    // A blank in front is not trimmed, so " Rock" matches no name.
    QTest::newRow("a name with a blank in front") << "/m/a.mp3"
                                                  << " Rock"
                                                  << "1999" << true << ""
                                                  << "1999"
                                                  << "";
    QTest::newRow("a name spelled as the list spells it") << "/m/a.mp3"
                                                          << "folk/rock"
                                                          << "1999" << true << "Folk/Rock"
                                                          << "1999"
                                                          << "Folk/Rock";
    // Years outside 1900 to 2020 show an empty year box, and Apply writes the empty year back.
    QTest::newRow("year 1899 is not in the list") << "/m/a.mp3"
                                                  << "Pop"
                                                  << "1899" << true << "Pop"
                                                  << ""
                                                  << "Pop";
    QTest::newRow("year 2021 is not in the list") << "/m/a.mp3"
                                                  << "Pop"
                                                  << "2021" << true << "Pop"
                                                  << ""
                                                  << "Pop";
    // A bare number as the path is not treated as a WAV row, so its fields are loaded.
    QTest::newRow("a CD track's bare number is loaded") << "3"
                                                        << ""
                                                        << "" << true << ""
                                                        << ""
                                                        << "";
  }

  void loadsTheFirstSelectedRow() {
    QFETCH(QString, path);
    QFETCH(QString, genre);
    QFETCH(QString, year);
    QFETCH(bool, loaded);
    QFETCH(QString, shownGenre);
    QFETCH(QString, shownYear);
    QFETCH(QString, appliedGenre);
    auto form = NewForm();
    TFormTag& tag = *form->FormTag;
    // The row under test sits between two others; selecting rows 1 and 2 makes it the first
    // selected.
    form->LVFiles->AppendRow(Row("/m/first.mp3", "Pop", "1980"));
    form->LVFiles->AppendRow(Row(path.toStdString(), genre.toStdString(), year.toStdString()));
    form->LVFiles->AppendRow(Row("/m/third.mp3", "Pop", "1980"));
    // A leftover of an earlier use never survives a new tag command.
    tag.EditAlbum->setText("left over");
    Select(*form, {1, 2});
    form->BtnTagClick();
    QVERIFY(tag.isVisible());
    // Read before Apply, to compare what was shown with what gets written.
    const TListRow row = form->LVFiles->Row(1);
    QCOMPARE(tag.EditSongname->text(), loaded ? Q(row.Caption) : QString());
    QCOMPARE(tag.EditAlbum->text(), loaded ? Q(row.Album()) : QString());
    QCOMPARE(tag.EditArtist->text(), loaded ? Q(row.Artist()) : QString());
    QCOMPARE(tag.EditComment->text(), loaded ? Q(row.Comment()) : QString());
    QCOMPARE(tag.ComboGenre->currentText(), shownGenre);
    QCOMPARE(tag.ComboYear->currentText(), shownYear);

    // Apply writes the fields as they stand into the first selected row only.
    tag.BtnApply->click();
    QVERIFY(tag.isHidden());
    const TListRow applied = form->LVFiles->Row(1);
    QCOMPARE(Q(applied.Caption), loaded ? Q(row.Caption) : QString());
    QCOMPARE(Q(applied.Album()), loaded ? Q(row.Album()) : QString());
    QCOMPARE(Q(applied.Genre()), appliedGenre);
    QCOMPARE(Q(applied.Year()), shownYear);
    QCOMPARE(applied.Path(), path.toStdString());
    QCOMPARE(applied.Duration(), std::string("00 : 01"));
    // The second selected row is not touched.
    QCOMPARE(form->LVFiles->Row(2).Genre(), std::string("Pop"));
    QCOMPARE(form->LVFiles->Row(2).Caption, std::string("Caption of /m/third.mp3"));
  }

  // The editor loads row 0, then the selection moves to row 1 before Apply.
  void applyWritesTheRowSelectedAtThatMoment() {
    auto form = NewForm();
    TFormTag& tag = *form->FormTag;
    form->LVFiles->AppendRow(Row("/m/a.mp3", "Pop", "1980"));
    form->LVFiles->AppendRow(Row("/m/b.ogg", "Jazz", "1990"));
    Select(*form, {0});
    form->BtnTagClick();
    tag.EditSongname->setText("  New Title ");
    tag.EditArtist->setText("New Artist");
    tag.ComboGenre->setCurrentText("Techno");
    tag.ComboYear->setEditText("1875");
    Select(*form, {1});
    QTest::mouseClick(tag.BtnApply, Qt::LeftButton);
    const TListRow first = form->LVFiles->Row(0);
    const TListRow second = form->LVFiles->Row(1);
    QCOMPARE(first.Caption, std::string("Caption of /m/a.mp3"));
    QCOMPARE(first.Artist(), std::string("The Artist"));
    // The caption keeps its blanks, the year 1875 is written though the list lacks it, and the
    // album is what the editor had loaded.
    QCOMPARE(second.Caption, std::string("  New Title "));
    QCOMPARE(second.Artist(), std::string("New Artist"));
    QCOMPARE(second.Album(), std::string("The Album"));
    QCOMPARE(second.Genre(), std::string("Techno"));
    QCOMPARE(second.Year(), std::string("1875"));
    // The list shows the new caption in its first column at once.
    QCOMPARE(form->LVFiles->topLevelItem(1)->text(0), QString("  New Title "));
    QVERIFY(tag.isHidden());
  }

  // With no selection the tag command leaves the editor hidden; Apply with no selection keeps it
  // open and changes no row.
  void withoutASelectionNothingHappens() {
    auto form = NewForm();
    TFormTag& tag = *form->FormTag;
    form->LVFiles->AppendRow(Row("/m/a.mp3", "Pop", "1980"));
    form->BtnTagClick();
    QVERIFY(tag.isHidden());
    Select(*form, {0});
    form->BtnTagClick();
    QVERIFY(tag.isVisible());
    form->LVFiles->clearSelection();
    tag.EditSongname->setText("changed");
    tag.BtnApplyClick();
    QVERIFY(tag.isVisible());
    QCOMPARE(form->LVFiles->Row(0).Caption, std::string("Caption of /m/a.mp3"));
  }

  void placesTheEditorBesideTheMainWindow_data() {
    // Negative values leave less room than the editor needs; -252 leaves none at all.
    QTest::addColumn<int>("spare");  // room right of the main window, beyond the editor
    QTest::addColumn<bool>("moves");
    QTest::newRow("room to the right") << 100 << false;
    QTest::newRow("exactly enough room") << 0 << false;
    QTest::newRow("one pixel short") << -1 << true;
    QTest::newRow("no room at all") << -252 << true;
  }

  // Places the main window so the room to its right is the editor's width plus spare, then opens
  // the editor.
  void placesTheEditorBesideTheMainWindow() {
    QFETCH(int, spare);
    QFETCH(bool, moves);
    auto form = NewForm();
    TFormTag& tag = *form->FormTag;
    form->LVFiles->AppendRow(Row("/m/a.mp3", "Pop", "1980"));
    Select(*form, {0});
    const int screen_width = form->screen()->geometry().width();
    const int editor_width = tag.frameGeometry().width();
    const int left = screen_width - form->frameGeometry().width() - editor_width - spare;
    form->move(left, 30);
    QCOMPARE(form->frameGeometry().left(), left);
    form->BtnTagClick();
    // When the editor does not fit, the main window moves left to leave 20 pixels; e.g. screen
    // 800, window 300, editor 252, spare -1: left 249 moves to 800 - 300 - 252 - 20 = 228 and the
    // editor opens at 528.
    const int expected_left =
        moves ? screen_width - form->frameGeometry().width() - editor_width - 20 : left;
    QCOMPARE(form->frameGeometry().left(), expected_left);
    // Only the horizontal position changes; both windows keep the top at 30.
    QCOMPARE(form->frameGeometry().top(), 30);
    QCOMPARE(tag.frameGeometry().left(), expected_left + form->frameGeometry().width());
    QCOMPARE(tag.frameGeometry().top(), 30);
  }

  void theCloseBoxOnlyHides() {
    auto form = NewForm();
    // The guarded pointer becomes null when the editor is deleted, which is how the end of the
    // test sees that it is destroyed.
    QPointer<TFormTag> tag = form->FormTag;
    form->LVFiles->AppendRow(Row("/m/a.mp3", "Pop", "1980"));
    Select(*form, {0});
    form->BtnTagClick();
    // The close box reports success but only hides, so the same editor reopens and loads the row
    // again.
    QVERIFY(tag->close());
    QVERIFY(tag && tag->isHidden());
    QVERIFY(form->isVisible());
    form->BtnTagClick();
    QVERIFY(tag->isVisible());
    QCOMPARE(tag->EditArtist->text(), QString("The Artist"));
    // Closing the main window takes the editor with it.
    form->close();
    QVERIFY(!tag);
  }

  // Skipped unless SONIVERT_SCREENSHOT_DIR is set.
  void screenshot() {
    const char* folder = std::getenv("SONIVERT_SCREENSHOT_DIR");
    if (!folder) QSKIP("SONIVERT_SCREENSHOT_DIR names no folder");
    auto form = NewForm();
    form->LVFiles->AppendRow(Row("/m/a.mp3", "Progressive Rock", "2003"));
    Select(*form, {0});
    form->BtnTagClick();
    QVERIFY(form->FormTag->grab().save(QString::fromLocal8Bit(folder) + "/tag-editor.png"));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The recording shell lives for the whole run, since qExec runs every test before returning.
  TRecordingShell shell;
  TagDlgTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "TagDlgTest.moc"
