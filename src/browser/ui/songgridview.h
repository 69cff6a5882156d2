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
  // The columns' widths are scaled from the classic dialog font to the grid's own, so a larger
  // font widens them instead of cutting their texts.
  void setSongGrid(SongGridModel* grid);
  SongGridModel* songGrid() const { return grid_; }

  // The selected row, or -1 when no row is selected.
  int selectedRow() const;

  // The width column gets at the grid's font: its listed width scaled to the font, at least as wide
  // as its caption with the sort arrow, and for a date column as wide as a date with its time.
  int columnWidthFor(int column) const;
  // How much wider the grid's average character is than the one the listed widths were made for.
  double fontScale() const;
  // A date and time as wide as any the date columns show in the user's locale.
  static QString widestDateText();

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
  void changeEvent(QEvent* event) override;

 private:
  static constexpr double kReferenceCharWidth = 6.0;
  static constexpr int kRowPadding = 6;
  // Room beside a cell's text so that it never touches the grid line.
  static constexpr int kCellSlack = 4;

  void syncSortIndicator();
  void fitColumnWidths();

  SongGridModel* grid_ = nullptr;
};
