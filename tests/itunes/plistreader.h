#pragma once
// Reads a property list the way another program would: with Python's plistlib, run as a child
// process. The tests skip when no python3 is installed.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// True when python3 can be run; the tests that need it skip otherwise.
inline bool havePython() { return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(); }

// The property list at path as JSON (dates as "yyyy-MM-ddTHH:mm:ssZ" text); on failure an empty
// object and the parser's complaint in error.
inline QJsonObject readPlistWithPython(const QString& path, QString* error) {
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral(SONGLIFT_SOURCE_DIR "/tests/itunes/plistcheck.py"), path});
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
    *error = QString::fromUtf8(python.readAllStandardError());
    if (error->isEmpty()) *error = python.errorString();
    return {};
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    *error = parseError.errorString();
    return {};
  }
  return document.object();
}
