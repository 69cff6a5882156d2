#pragma once
// The error report's ZIP archive, written with libzip at the highest compression. Every file added
// is measured and its CRC-32 taken as it is added; the archive counts as made only when, reopened
// with libzip's consistency checks, it holds exactly those entries in that order and each reads back
// whole with the same size and CRC-32. Anything less removes the archive.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class ReportArchive {
 public:
  // Starts a new archive at path; an existing file there is replaced when the archive is finished.
  explicit ReportArchive(QString path);
  // An archive that was not finished is discarded and its file removed.
  ~ReportArchive();
  ReportArchive(const ReportArchive&) = delete;
  ReportArchive& operator=(const ReportArchive&) = delete;

  // False when the archive could not be started; nothing can be added then.
  bool open();
  // Adds the file at source (a regular file, read whole) as entryName. Returns false, leaving the
  // archive as it was, when the file cannot be read.
  bool addFile(const QString& source, const QString& entryName);
  // Writes the archive and checks it; on failure removes it. Returns success.
  bool finish();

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
  bool verify() const;
  void discard();

  QString path_;
  struct Handle;
  std::unique_ptr<Handle> zip_;
  QList<Entry> entries_;
};
