#pragma once
// A small INI document (sections, key=value lines) that changes only the lines it is asked to change and
// keeps every other byte of the file, line ends included.
//
// The settings file is not handled through QSettings: its IniFormat reads a value with commas as a list
// and writes such values back quoted or with blanks inserted ("65,66," becomes "65, 66, "), sorts the
// keys, drops comments and unknown lines, and rewrites the whole file in its own layout. The settings
// file stores texts as comma-separated numbers and must keep the key order and the lines it does not
// own, so it needs this plain reader and writer.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class IniFile {
 public:
  // Lines end with CR LF or LF; a missing line end after the last line is accepted.
  static IniFile fromBytes(const QByteArray& bytes);
  // Far larger than any settings file (a few kilobytes); a file this big is not read at all, so a
  // damaged or planted file of millions of keys cannot stall every start.
  static constexpr qint64 kLargestFileBytes = 1024 * 1024;
  // Reads path; nullopt when the file cannot be opened or read, or is larger than kLargestFileBytes.
  static std::optional<IniFile> load(const QString& path);

  QByteArray toBytes() const;
  // Writes the document to a temporary file beside path and renames it over path, so that a failed
  // write leaves the old file as it was. Returns success.
  bool save(const QString& path) const;

  // The value of the first line "key=value" in the first section of that name, blanks around the value
  // removed, decoded as UTF-8; nullopt when there is no such line. Section and key names are compared
  // without regard to ASCII case, as the system's profile functions do.
  std::optional<QString> value(const QString& section, const QString& key) const;
  // Replaces that line with "key=value", or adds it after the section's last non-empty line; a
  // missing section is added at the end. New lines end with CR LF.
  void setValue(const QString& section, const QString& key, const QString& value);

 private:
  struct Line {
    QByteArray text;    // without its line end
    QByteArray ending;  // "\r\n", "\n", or empty for a last line without one
  };

  // Start of the first section named section (its header's index) and the index after its last line.
  std::optional<std::pair<qsizetype, qsizetype>> findSection(const QByteArray& section) const;
  std::optional<qsizetype> findKey(qsizetype begin, qsizetype end, const QByteArray& key) const;

  QList<Line> lines_;
};
