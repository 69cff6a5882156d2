#pragma once
// Handing a ready-made e-mail with attachments to the user's own e-mail program. On Linux that is
// xdg-email, started with an argument list (never a shell line), so no subject, text or file name
// can be read as a command.

#include <QString>
#include <QStringList>

struct MailDraft {
  QString recipient;
  QString subject;
  QString body;
  QStringList attachments;  // absolute paths
};

// The program that opens a new e-mail in the user's e-mail program.
inline constexpr const char* kMailProgram = "xdg-email";

// The arguments for the mail program.
QStringList mailArguments(const MailDraft& draft);

// Starts the mail program found on PATH with the draft. True when it took the e-mail: it ended
// successfully, or is still busy after waitMs (the user's e-mail program keeps it while the new
// e-mail is open); false when there is no mail program, it could not start or it failed.
bool createMail(const MailDraft& draft, int waitMs = 15000);
