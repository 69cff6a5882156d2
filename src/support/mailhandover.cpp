/*
 * Builds the mail program's argument list from a MailDraft and runs the program found on PATH. It
 * counts the handover as done when the program exits with code 0, or is still running after
 * waitMs.
 */
#include "support/mailhandover.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

QStringList mailArguments(const MailDraft& draft) {
  // Example: subject "S", no body, one attachment "/d/r.zip" and recipient "a@b" give --utf8
  // --subject S --attach /d/r.zip a@b; the recipient always comes last.
  QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), draft.subject};
  if (!draft.body.isEmpty()) arguments << QStringLiteral("--body") << draft.body;
  for (const QString& file : draft.attachments) arguments << QStringLiteral("--attach") << file;
  arguments << draft.recipient;
  return arguments;
}

bool createMail(const MailDraft& draft, int waitMs) {
  const QString program = QStandardPaths::findExecutable(QLatin1String(kMailProgram));
  if (program.isEmpty()) return false;
  // Parented to the application so that a mail program still busy when this returns is neither
  // stopped now nor left without an owner.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(program);
  process->setArguments(mailArguments(draft));
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start();
  if (!process->waitForStarted()) {
    delete process;
    return false;
  }
  if (!process->waitForFinished(waitMs)) {
    // The wait timed out, but the process is no longer running, so it is not left running and the
    // handover is not counted.
    if (process->state() == QProcess::NotRunning) {
      delete process;
      return false;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
  }
  const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
  delete process;
  return ok;
}
