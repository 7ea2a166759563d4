/*
 * Implements the main window's list on a QTreeWidget, where each top-level item holds one
 * TListRow. The caption and duration are the visible texts of columns 0 and 1; the other sub-items
 * and the image index are data roles of column 0. AppendRow, SetRow, Row and Rows convert between
 * rows and items by index. Sorting is off, so an index is the row's position in the order rows
 * were added, less any removals. Key presses and double-clicks are passed on as signals, and drops
 * of local files become a path list through DroppedFiles.
 */
#include "ui/FileListView.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QUrl>
#include <algorithm>

#include "core/AudioFormat.h"
#include "ui/MainWinArt.h"

namespace {

// The image index sits at UserRole, below every sub-item role. The lowest stored sub-item, 1,
// lands at UserRole + 2, and sub-item 6 at UserRole + 7.
constexpr int ImageIndexRole = Qt::UserRole;
// Sub-item n (1 to 6) is kept under the role SubItemRole + n of column 0.
constexpr int SubItemRole = Qt::UserRole + 1;

// One local URL is enough to accept the whole drag; remote URLs inside it are skipped later.
bool HasLocalFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return true;
  return false;
}

// Files as they are; a folder gives its supported files (not its subfolders) by name.
QStringList DroppedFiles(const QList<QUrl>& urls) {
  QStringList files;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QFileInfo info(url.toLocalFile());
    // Plain files are kept whatever their extension; only the contents of folders are filtered by
    // kind.
    if (!info.isDir()) {
      files << info.filePath();
      continue;
    }
    const QFileInfoList entries =
        QDir(info.filePath()).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
      if (AudioFormatOf(entry.absoluteFilePath().toStdString()) != TAudioFormat::Unknown)
        files << entry.absoluteFilePath();
  }
  return files;
}

}  // namespace

// The item-view settings prevent reordering, expanding, in-place editing and sorting, so item
// order and text change only through the methods below.
TFileListView::TFileListView(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderLabels({QStringLiteral("Music Title"), QStringLiteral("Duration")});
  header()->setSectionsClickable(false);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSortingEnabled(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setIconSize(QSize(FormatPictureSize, FormatPictureSize));
  setFrameShape(QFrame::NoFrame);
  setAcceptDrops(true);
  // Drops arrive on the viewport, so it has to accept them as well as the view. DropOnly lets
  // files in but lets no items be dragged out.
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
}

void TFileListView::SizeColumns() {
  // "Music Title" 196 and "Duration" 60 pixels, unless the desktop's font needs more for
  // the widest duration, a CD data track's "00:00(data)"; the title gives way, so both
  // columns and a scroll bar still fit.
  const int duration =
      std::max(60, fontMetrics().horizontalAdvance(QStringLiteral("00:00(data)")) + 8);
  const int room = width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // For example, a duration advance of 70 gives a duration column of 78. With a list 260 wide and
  // a 16-pixel scroll bar, room is 244 and the title column gets min(196, 166) = 166.
  header()->resizeSection(0, std::min(196, room - duration));
  header()->resizeSection(1, duration);
}

void TFileListView::AppendRow(const TListRow& row) {
  auto* item = new QTreeWidgetItem(this);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  // The new item is always the last top-level item, and SetRow fills it by that index.
  SetRow(indexOfTopLevelItem(item), row);
}

TListRow TFileListView::Row(int index) const {
  TListRow row;
  const QTreeWidgetItem* item = topLevelItem(index);
  // An index out of range gives a default-constructed row instead of failing.
  if (!item) return row;
  row.Caption = item->text(0).toStdString();
  // The duration is read back from column 1's text, not from a role, because SetRow stores it only
  // there.
  row.SubItems[SubItem::Duration] = item->text(1).toStdString();
  for (std::size_t n = SubItem::Path; n < SubItem::Count; ++n)
    row.SubItems[n] = item->data(0, SubItemRole + static_cast<int>(n)).toString().toStdString();
  row.ImageIndex = item->data(0, ImageIndexRole).toInt();
  return row;
}

QString TFileListView::SubItemText(int index, std::size_t n) const {
  const QTreeWidgetItem* item = topLevelItem(index);
  // An out-of-range row or sub-item number gives an empty string.
  if (!item || n >= SubItem::Count) return {};
  if (n == SubItem::Duration) return item->text(1);
  return item->data(0, SubItemRole + static_cast<int>(n)).toString();
}

void TFileListView::SetRow(int index, const TListRow& row) {
  QTreeWidgetItem* item = topLevelItem(index);
  // A missing row is ignored, so SetRow never creates an item.
  if (!item) return;
  item->setText(0, QString::fromStdString(row.Caption));
  item->setToolTip(0, item->text(0));  // a long title is cut short in its column
  item->setText(1, QString::fromStdString(row.SubItems[SubItem::Duration]));
  for (std::size_t n = SubItem::Path; n < SubItem::Count; ++n)
    item->setData(0, SubItemRole + static_cast<int>(n), QString::fromStdString(row.SubItems[n]));
  // The index is stored even when FormatPicture has no picture for it, so Row returns exactly what
  // was set.
  item->setData(0, ImageIndexRole, row.ImageIndex);
  item->setIcon(0, FormatPicture(row.ImageIndex));
}

std::vector<TListRow> TFileListView::Rows() const {
  std::vector<TListRow> rows;
  rows.reserve(static_cast<std::size_t>(RowCount()));
  for (int i = 0; i < RowCount(); ++i) rows.push_back(Row(i));
  return rows;
}

// takeTopLevelItem detaches the item and returns it; an index out of range gives null, and
// deleting null does nothing.
void TFileListView::RemoveRow(int index) { delete takeTopLevelItem(index); }

std::vector<int> TFileListView::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < RowCount(); ++i)
    if (topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TFileListView::keyPressEvent(QKeyEvent* event) {
  // The signal goes out before the base class moves the selection or the current item, so the
  // window sees the state from before the key.
  emit KeyDown(event->key());
  QTreeWidget::keyPressEvent(event);
}

void TFileListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base handler runs first, so the clicked row is already selected when DoubleClicked is
  // emitted.
  QTreeWidget::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

void TFileListView::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here shows the no-drop cursor, and no drop event follows.
  if (HasLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TFileListView::dragMoveEvent(QDragMoveEvent* event) {
  if (HasLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TFileListView::dropEvent(QDropEvent* event) {
  // dropEvent checks again, because the mime data is read anew at the drop.
  if (!HasLocalFiles(event->mimeData())) return;
  event->acceptProposedAction();
  emit FilesDropped(DroppedFiles(event->mimeData()->urls()));
}
