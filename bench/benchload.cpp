/*
 * Helpers for the load benchmarks: one scratch folder shared by their files, and reading and
 * resetting this process's memory figures through Linux /proc.
 */
#include "benchload.h"

#include <QFile>
#include <cstring>

QTemporaryDir& benchScratch() {
  static QTemporaryDir dir;
  return dir;
}

QString writeScratchFile(const QString& name, const QByteArray& bytes) {
  const QString path = benchScratch().filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return QString();
  return file.flush() ? path : QString();
}

// With field "VmHWM:", a line "VmHWM:   123456 kB" gives 123456; a missing file or field gives -1.
qint64 residentKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
  return -1;
}

bool resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
