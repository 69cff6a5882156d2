/*
 * Builds a plain-text report of the program, clock, locale, operating system, processor, memory,
 * Qt and mounted volumes, and can write it to a file. Every field goes through ReportWriter, which
 * writes "unknown" for an empty value and clears its complete flag. A missing part therefore marks
 * the whole report incomplete without stopping it. Processor and memory values come from the Linux
 * /proc files, which are read whole and searched by key.
 */
#include "support/systeminforeport.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTextStream>
#include <QTimeZone>

#include "core/appinfo.h"
#include "platform/atomicfile.h"

namespace {
const QLatin1String kUnknown("unknown");

// The lines of a system file such as /proc/meminfo; empty when it cannot be read.
QStringList systemFileLines(const QString& path) {
  QFile file(path);
  // SkipEmptyParts also drops the blank lines that separate the processors in /proc/cpuinfo.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The value after "key:" in lines, trimmed; empty when there is none.
QString valueOf(const QStringList& lines, QLatin1String key) {
  for (const QString& line : lines) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // The first line whose text before its first colon, once trimmed, equals key wins.
    // /proc/cpuinfo repeats "model name" for each processor, so the first one is taken. A line
    // that starts with a colon never matches.
    if (colon > 0 && QStringView(line).left(colon).trimmed() == key) return line.mid(colon + 1).trimmed();
  }
  return {};
}

// Whole megabytes, rounded down: 1,572,864 bytes gives "1 MB".
QString megabytes(qint64 bytes) { return QStringLiteral("%1 MB").arg(bytes / 1024 / 1024); }

class ReportWriter {
 public:
  void field(const QString& name, QString value) {
    if (value.isEmpty()) {
      value = kUnknown;
      complete = false;
    }
    text += name + QStringLiteral(": ") + value + QLatin1Char('\n');
  }
  void line(const QString& value = {}) { text += value + QLatin1Char('\n'); }

  QString text;
  bool complete = true;
};
}  // namespace

SystemInformation gatherSystemInformation(const AppInfo& info) {
  ReportWriter report;
  report.line(QStringLiteral("System information"));
  report.line();
  // Joined with a space, this value is never empty, so it never marks the report incomplete; the
  // same holds for Kernel.
  report.field(QStringLiteral("Program"), info.programName + QLatin1Char(' ') + buildVersionText());
  report.field(QStringLiteral("Program folder"), info.programFolder);
  report.field(QStringLiteral("Report time"), QDateTime::currentDateTime().toString(Qt::ISODate));
  report.field(QStringLiteral("Time zone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
  report.field(QStringLiteral("Locale"), QLocale::system().name());
  report.field(QStringLiteral("Operating system"), QSysInfo::prettyProductName());
  report.field(QStringLiteral("Kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
  report.field(QStringLiteral("Architecture"), QSysInfo::currentCpuArchitecture());

  const QStringList cpu = systemFileLines(QStringLiteral("/proc/cpuinfo"));
  report.field(QStringLiteral("Processor"), valueOf(cpu, QLatin1String("model name")));
  const qsizetype processors =
      std::count_if(cpu.begin(), cpu.end(), [](const QString& l) { return l.startsWith(QLatin1String("processor")); });
  // With no "processor" lines the count is left empty, so it is reported as unknown rather than as
  // 0.
  report.field(QStringLiteral("Processors"), processors > 0 ? QString::number(processors) : QString());

  const QStringList memory = systemFileLines(QStringLiteral("/proc/meminfo"));
  report.field(QStringLiteral("Memory total"), valueOf(memory, QLatin1String("MemTotal")));
  report.field(QStringLiteral("Memory available"), valueOf(memory, QLatin1String("MemAvailable")));

  report.field(QStringLiteral("Qt"),
               QStringLiteral("%1 (built with %2)").arg(QLatin1String(qVersion()), QLatin1String(QT_VERSION_STR)));
  report.line();
  report.line(QStringLiteral("Mounted volumes (mount root, device, file system, size, free, state)"));
  const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
  // An empty volume list marks the report incomplete, but the heading is still written. The values
  // of each volume are written as returned, without the unknown check.
  if (volumes.isEmpty()) report.complete = false;
  for (const QStorageInfo& volume : volumes) {
    report.line(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                    .arg(volume.rootPath(), QString::fromUtf8(volume.device()),
                         QString::fromUtf8(volume.fileSystemType()), megabytes(volume.bytesTotal()),
                         megabytes(volume.bytesAvailable()),
                         volume.isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("read-write")));
  }
  return {report.text, report.complete};
}

bool writeSystemInformation(const AppInfo& info, const QString& path) {
  const SystemInformation report = gatherSystemInformation(info);
  // The write comes first in the &&, so the file is written even for an incomplete report, which
  // still returns false.
  return replaceFileAtomically(path, report.text.toUtf8()) && report.complete;
}
