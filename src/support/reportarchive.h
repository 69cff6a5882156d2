#pragma once
// The error report's ZIP archive, written with libzip at the highest compression. Every file added
// is measured and its CRC-32 taken as it is added; the archive counts as made only when, reopened
// with libzip's consistency checks, it holds exactly those entries in that order and each reads back
// whole with the same size and CRC-32. Anything less removes the archive.
//
// A file is read through the descriptor its opener hands over, both when measured and when packed,
// so a caller decides how it may be reached (the iPod's files never through a link). Files larger
// than kLargestEntryBytes are left out: the report is mailed, and no support question needs them.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ReportArchive {
 public:
  enum class AddOutcome { Added, Unreadable, TooLarge, Cancelled };
  // Opens the file to pack for reading; returns its descriptor, or -1 when it cannot be opened.
  using FileOpener = std::function<int()>;
  static constexpr qint64 kLargestEntryBytes = qint64(64) * 1024 * 1024;

  // Starts a new archive at path; an existing file there is replaced when the archive is finished.
  explicit ReportArchive(QString path);
  // An archive that was not finished is discarded and its file removed.
  ~ReportArchive();
  ReportArchive(const ReportArchive&) = delete;
  ReportArchive& operator=(const ReportArchive&) = delete;

  // Asked again and again while files are read, packed and checked, so a window can process its
  // messages; returning false cancels the archive.
  void setKeepGoing(std::function<bool()> keepGoing) { keepGoing_ = std::move(keepGoing); }

  // False when the archive could not be started; nothing can be added then.
  bool open();
  // Adds the regular file at source as entryName. Anything but Added leaves the archive as it was.
  AddOutcome addFile(const QString& source, const QString& entryName);
  // Adds the file that opener opens as entryName.
  AddOutcome addOpened(const FileOpener& opener, const QString& entryName);
  // Writes the archive and checks it; on failure or when cancelled removes it. Returns success.
  bool finish();
  bool cancelled() const { return cancelled_; }

  const QString& path() const { return path_; }
  // The names of the entries added so far, in order.
  QStringList entryNames() const;

  // The entry name of a file stored with its full path: the absolute path without its leading "/",
  // as ZIP entries must not begin with one.
  static QString fullPathEntryName(const QString& absolutePath);

 private:
  struct Entry {
    QString name;
    quint64 size = 0;
    quint32 crc = 0;
  };
  bool keepGoing();
  AddOutcome measure(const FileOpener& opener, Entry& entry);
  bool verify();
  void discard();

  QString path_;
  struct Handle;
  std::unique_ptr<Handle> zip_;
  QList<Entry> entries_;
  std::function<bool()> keepGoing_;
  bool cancelled_ = false;
};
