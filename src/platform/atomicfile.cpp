#include "platform/atomicfile.h"

#include <QSaveFile>

bool replaceFileAtomically(const QString& path, const QByteArray& bytes, QString* reason) {
  QSaveFile file(path);
  const auto failed = [&] {
    if (reason) *reason = file.errorString();
    return false;
  };
  if (!file.open(QIODevice::WriteOnly)) return failed();
  // QSaveFile buffers the bytes and, in the Qt we build on, commits even when the buffered write
  // failed for lack of space, putting an empty file in place of the old one. Flushing first
  // surfaces that failure while the old file is still there.
  if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
    if (reason) *reason = file.errorString();
    file.cancelWriting();
    return false;
  }
  return file.commit() || failed();
}
