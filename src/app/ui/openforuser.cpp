/*
 * Starts the opener as a child process without waiting for it. Any of these outcomes brings one
 * message naming the address: a non-zero exit, a crash, or a failure to start. The process object
 * deletes itself after finishing or failing to start.
 */
#include "app/ui/openforuser.h"

#include <QPointer>
#include <QProcess>

#include "core/catalogue.h"
#include "platform/openfiles.h"
#include "platform/prompter.h"

void openForUser(const QUrl& url, const QString& shownAddress, const Catalogue& catalogue, Prompter& prompter,
                 QObject* parent, const QString& opener) {
  // An argument list, never a shell line; the opener hands the address on and ends, so its exit
  // code tells whether a program took it.
  auto* process = new QProcess(parent);
  process->setProgram(opener);
  process->setArguments({QString::fromUtf8(url.toEncoded())});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // Runs in the child between fork and exec, so it affects the opener only.
  process->setChildProcessModifier([] { restoreOpenFileLimit(); });
  // Captures catalogue and prompter by reference, so both must outlive the process.
  const auto tell = [&catalogue, &prompter, shownAddress] {
    prompter.showMessage(catalogue.format(Msg::NoProgramToOpen, {shownAddress}), catalogue.text(Msg::ProgramName),
                         MessageIcon::Information);
  };
  QObject::connect(process, &QProcess::finished, process, [process, tell](int exitCode, QProcess::ExitStatus status) {
    process->deleteLater();
    if (status != QProcess::NormalExit || exitCode != 0) tell();
  });
  // A failed start emits no finished signal, so this handler cleans up and tells the user only in
  // that case; other errors are followed by finished.
  QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    process->deleteLater();
    tell();
  });
  process->start();
}
