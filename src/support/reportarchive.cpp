#include "support/reportarchive.h"

#include <zip.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 kReadChunkBytes = 256 * 1024;
// libzip's highest deflate level.
constexpr zip_uint32_t kMaximumCompression = 9;

// Size and CRC-32 of a file, read whole; false when it cannot be read.
bool measure(const QString& path, quint64& size, quint32& crc) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  uLong sum = crc32(0L, Z_NULL, 0);
  quint64 total = 0;
  while (!file.atEnd()) {
    const QByteArray chunk = file.read(kReadChunkBytes);
    if (file.error() != QFileDevice::NoError) return false;
    sum = crc32(sum, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()));
    total += quint64(chunk.size());
  }
  if (file.error() != QFileDevice::NoError) return false;
  size = total;
  crc = quint32(sum);
  return true;
}
}  // namespace

struct ReportArchive::Handle {
  zip_t* zip = nullptr;
};

ReportArchive::ReportArchive(QString path) : path_(std::move(path)), zip_(std::make_unique<Handle>()) {}

ReportArchive::~ReportArchive() {
  if (zip_->zip) discard();
}

QString ReportArchive::fullPathEntryName(const QString& absolutePath) {
  QString name = QDir::cleanPath(absolutePath);
  while (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
  return name;
}

QStringList ReportArchive::entryNames() const {
  QStringList names;
  for (const Entry& entry : entries_) names << entry.name;
  return names;
}

bool ReportArchive::open() {
  int error = 0;
  // An earlier archive of the same name is replaced: libzip writes a temporary file and renames it
  // over the old one when closing.
  zip_->zip = zip_open(QFile::encodeName(path_).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  return zip_->zip != nullptr;
}

bool ReportArchive::addFile(const QString& source, const QString& entryName) {
  if (!zip_->zip) return false;
  const QFileInfo info(source);
  if (!info.isFile()) return false;
  Entry entry{entryName};
  if (!measure(source, entry.size, entry.crc)) return false;
  // Exactly the bytes measured go in, even if the file grows meanwhile (the log may gain a line);
  // a length of 0 stands for the whole, still empty file.
  zip_source_t* data = zip_source_file(zip_->zip, QFile::encodeName(source).constData(), 0, zip_int64_t(entry.size));
  if (!data) return false;
  const zip_int64_t index = zip_file_add(zip_->zip, entryName.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(data);
    return false;
  }
  if (zip_set_file_compression(zip_->zip, zip_uint64_t(index), ZIP_CM_DEFLATE, kMaximumCompression) != 0) {
    zip_delete(zip_->zip, zip_uint64_t(index));
    return false;
  }
  entries_.append(entry);
  return true;
}

bool ReportArchive::finish() {
  if (!zip_->zip) return false;
  // An archive without entries is not written by libzip at all; the report always has some.
  if (zip_close(zip_->zip) != 0) {
    discard();
    return false;
  }
  zip_->zip = nullptr;
  if (!verify()) {
    QFile::remove(path_);
    return false;
  }
  return true;
}

void ReportArchive::discard() {
  zip_discard(zip_->zip);
  zip_->zip = nullptr;
  QFile::remove(path_);
}

bool ReportArchive::verify() const {
  int error = 0;
  zip_t* zip = zip_open(QFile::encodeName(path_).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!zip) return false;
  bool sound = zip_get_num_entries(zip, 0) == zip_int64_t(entries_.size());
  QByteArray buffer(kReadChunkBytes, Qt::Uninitialized);
  for (qsizetype i = 0; sound && i < entries_.size(); ++i) {
    const Entry& expected = entries_.at(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || QString::fromUtf8(stat.name) != expected.name ||
        stat.size != expected.size || stat.crc != expected.crc) {
      sound = false;
      break;
    }
    // Reading the entry to its end makes libzip inflate it and check its stored CRC; the bytes are
    // summed here as well, against what was measured when the file was added.
    zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
    if (!file) {
      sound = false;
      break;
    }
    uLong sum = crc32(0L, Z_NULL, 0);
    quint64 total = 0;
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
      sum = crc32(sum, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(got));
      total += quint64(got);
    }
    sound = zip_fclose(file) == 0 && got == 0 && total == expected.size && quint32(sum) == expected.crc;
  }
  zip_close(zip);
  return sound;
}
