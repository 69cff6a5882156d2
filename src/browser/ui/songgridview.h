#pragma once
// GridView_songlist: the table of songs on the manual page, over a SongGridModel. Whole rows are
// selected, one at a time; columns keep their places and cannot be hidden by the user; the header
// sorts through the model; a cell too narrow for its text shows the text as a tool tip.
//
// The view changes no check box itself. It reports mouse presses (with the cell under them) and the
// Space key, and the page decides what they do to the marks.

#include <QTableView>

class SongGridModel;

class SongGridView : public QTableView {
  Q_OBJECT
 public:
  explicit SongGridView(QWidget* parent = nullptr);

  // Sets the model and lays out its columns: their order from the left, widths and hidden columns.
  void setSongGrid(SongGridModel* grid);
  SongGridModel* songGrid() const { return grid_; }

  // The selected row, or -1 when no row is selected.
  int selectedRow() const;

 signals:
  // A mouse button went down over the grid; row and column are those of the cell under the pointer,
  // -1 where there is none. A double click reports its second press too.
  void mouseDown(Qt::MouseButton button, int row, int column);
  // The Space key was pressed; the view does nothing else with it.
  void spacePressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void syncSortIndicator();

  SongGridModel* grid_ = nullptr;
};
