#include "support/reportarchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace {
constexpr qint64 kReadChunkBytes = 256 * 1024;
// libzip's highest deflate level.
constexpr zip_uint32_t kMaximumCompression = 9;

void closeFd(int fd) {
  if (fd >= 0) ::close(fd);
}

// Reads up to length bytes; -1 on a read error. Interrupted reads are taken up again.
qint64 readSome(int fd, char* data, qint64 length) {
  for (;;) {
    const ssize_t got = ::read(fd, data, size_t(length));
    if (got >= 0 || errno != EINTR) return got;
  }
}

// What libzip reads an entry's bytes from while it writes the archive: the file the opener opens,
// exactly as many bytes as were measured.
struct OpenerSource {
  ReportArchive::FileOpener opener;
  quint64 size = 0;
  // libzip weighs a cancel only between entries; a cancelled archive stops inside one by failing
  // its next read.
  std::function<bool()> cancelled;
  int fd = -1;
  quint64 done = 0;
  zip_error_t error;

  OpenerSource(ReportArchive::FileOpener o, quint64 s, std::function<bool()> c)
      : opener(std::move(o)), size(s), cancelled(std::move(c)) {
    zip_error_init(&error);
  }
  ~OpenerSource() {
    closeFd(fd);
    zip_error_fini(&error);
  }
};

zip_int64_t openerSourceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<OpenerSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      closeFd(source->fd);
      source->fd = source->opener();
      source->done = 0;
      if (source->fd < 0) {
        zip_error_set(&source->error, ZIP_ER_OPEN, errno);
        return -1;
      }
      return 0;
    case ZIP_SOURCE_READ: {
      if (source->cancelled()) {
        zip_error_set(&source->error, ZIP_ER_CANCELLED, 0);
        return -1;
      }
      const quint64 want = std::min<quint64>(length, source->size - source->done);
      if (want == 0) return 0;
      const qint64 got = readSome(source->fd, static_cast<char*>(data), qint64(want));
      if (got < 0) {
        zip_error_set(&source->error, ZIP_ER_READ, errno);
        return -1;
      }
      source->done += quint64(got);
      return got;
    }
    case ZIP_SOURCE_CLOSE:
      closeFd(source->fd);
      source->fd = -1;
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = source->size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

int cancelCallback(zip_t*, void* state) { return static_cast<ReportArchive*>(state)->cancelled() ? 1 : 0; }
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

bool ReportArchive::keepGoing() {
  if (!cancelled_ && keepGoing_ && !keepGoing_()) cancelled_ = true;
  return !cancelled_;
}

bool ReportArchive::open() {
  int error = 0;
  // An earlier archive of the same name is replaced: libzip writes a temporary file and renames it
  // over the old one when closing.
  zip_->zip = zip_open(QFile::encodeName(path_).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip_->zip) return false;
  // Compressing is most of the work; libzip reports how far it got, and that is where the window
  // gets its turn and a cancel is seen.
  zip_register_progress_callback_with_state(
      zip_->zip, 0.0001, [](zip_t*, double, void* state) { static_cast<ReportArchive*>(state)->keepGoing(); }, nullptr,
      this);
  zip_register_cancel_callback_with_state(zip_->zip, cancelCallback, nullptr, this);
  return true;
}

ReportArchive::AddOutcome ReportArchive::addFile(const QString& source, const QString& entryName) {
  const QByteArray name = QFile::encodeName(source);
  // Non-blocking, so that a FIFO in a file's place cannot hold the report up; measure refuses it.
  return addOpened([name] { return ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); },
                   entryName);
}

// Size and CRC-32 of the file, read whole through its opener.
ReportArchive::AddOutcome ReportArchive::measure(const FileOpener& opener, Entry& entry) {
  const int fd = opener();
  if (fd < 0) return AddOutcome::Unreadable;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    closeFd(fd);
    return AddOutcome::Unreadable;
  }
  // A sparse file of gigabytes costs nothing to store on the device and a long time to pack.
  if (info.st_size > kLargestEntryBytes) {
    closeFd(fd);
    return AddOutcome::TooLarge;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  QByteArray buffer(kReadChunkBytes, Qt::Uninitialized);
  uLong sum = crc32(0L, Z_NULL, 0);
  qint64 total = 0;
  AddOutcome outcome = AddOutcome::Added;
  for (;;) {
    const qint64 got = readSome(fd, buffer.data(), buffer.size());
    if (got < 0) {
      outcome = AddOutcome::Unreadable;
      break;
    }
    if (got == 0) break;
    sum = crc32(sum, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(got));
    total += got;
    // A file that grows while it is read is measured no further than the largest entry allowed.
    if (total > kLargestEntryBytes) {
      outcome = AddOutcome::TooLarge;
      break;
    }
    if (!keepGoing()) {
      outcome = AddOutcome::Cancelled;
      break;
    }
  }
  closeFd(fd);
  entry.size = quint64(total);
  entry.crc = quint32(sum);
  return outcome;
}

ReportArchive::AddOutcome ReportArchive::addOpened(const FileOpener& opener, const QString& entryName) {
  if (!zip_->zip) return AddOutcome::Unreadable;
  if (!keepGoing()) return AddOutcome::Cancelled;
  Entry entry{entryName};
  const AddOutcome measured = measure(opener, entry);
  if (measured != AddOutcome::Added) return measured;
  // Exactly the bytes measured go in, even if the file grows meanwhile (the log may gain a line).
  auto* state = new OpenerSource(opener, entry.size, [this] { return cancelled_; });
  zip_source_t* data = zip_source_function(zip_->zip, openerSourceCallback, state);
  if (!data) {
    delete state;
    return AddOutcome::Unreadable;
  }
  const zip_int64_t index = zip_file_add(zip_->zip, entryName.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(data);
    return AddOutcome::Unreadable;
  }
  if (zip_set_file_compression(zip_->zip, zip_uint64_t(index), ZIP_CM_DEFLATE, kMaximumCompression) != 0) {
    zip_delete(zip_->zip, zip_uint64_t(index));
    return AddOutcome::Unreadable;
  }
  entries_.append(entry);
  return AddOutcome::Added;
}

bool ReportArchive::finish() {
  if (!zip_->zip) return false;
  if (!keepGoing()) {
    discard();
    return false;
  }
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

bool ReportArchive::verify() {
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
      if (!keepGoing()) break;
    }
    const bool closed = zip_fclose(file) == 0;
    sound = !cancelled_ && closed && got == 0 && total == expected.size && quint32(sum) == expected.crc;
  }
  zip_close(zip);
  return sound;
}
