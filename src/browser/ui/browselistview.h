#pragma once
// The source list and the three browse lists: one-column grids without header or grid lines, whole
// rows, one at a time. The selection is the browser's: the view shows the row its model announces
// and reports every mouse press with the row under it, and never moves the selection on its own.
// The arrow and page keys are reported as presses on the row they lead to, so the keyboard narrows
// the songs just as the mouse does; so is typing, which goes to the first row starting with the
// letters typed.

#include <QElapsedTimer>
#include <QTableView>

class BrowseListView : public QTableView {
  Q_OBJECT
 public:
  explicit BrowseListView(QWidget* parent = nullptr);

  // The column whose presses count as presses on a check box (the source list's); -1 for none.
  void setCheckColumn(int column) { checkColumn_ = column; }

  // Letters typed within the keyboard input interval of each other are one search: the first row
  // from the chosen one on whose text starts with them, ignoring case, is pressed. One letter typed
  // again and again steps through the rows starting with it.
  void keyboardSearch(const QString& search) override;

 public slots:
  // Shows row as the chosen one and scrolls it into sight; -1 chooses none.
  void showSelectedRow(int row);

 signals:
  // A mouse button went down over the list (row -1 when below the rows), or a key moved to row.
  void rowPressed(int row, bool inCheckColumn);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int selectedRow() const;

  int checkColumn_ = -1;
  QString typed_;
  QElapsedTimer sinceTyped_;
};
