#pragma once
// The main window's list: report style with the columns "Music Title" and "Duration",
// rows in the order they were added. Each item carries a whole TListRow: the caption in
// column 0, sub-item 0 in column 1, sub-items 1 to 6 and the image index behind them.
// It passes key presses and double-clicks to the window, and turns files and folders
// dropped from a file manager into a list of file paths.
#include <QStringList>
#include <QTreeWidget>
#include <vector>

#include "core/ListRow.h"

class TFileListView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TFileListView(QWidget* parent);

  // Gives the two columns their widths for the list's width and font.
  void SizeColumns();

  int RowCount() const { return topLevelItemCount(); }
  void AppendRow(const TListRow& row);
  TListRow Row(int index) const;
  // Sub-item n (0 to 6) of one row, without reading the rest of it.
  QString SubItemText(int index, std::size_t n) const;
  void SetRow(int index, const TListRow& row);
  std::vector<TListRow> Rows() const;
  void RemoveRow(int index);
  // The indexes of the selected rows, lowest first.
  std::vector<int> SelectedRows() const;

 signals:
  // A key pressed while the list has the focus; the list handles the key afterwards.
  void KeyDown(int key);
  void DoubleClicked();
  // Dropped files, and the supported files of dropped folders in name order.
  void FilesDropped(const QStringList& paths);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};
