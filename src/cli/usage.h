#pragma once
// The command line's help: the program's usage, which also makes its manual page (help2man turns
// the "Commands:" items and the "Exit status:" items into sections of their own), and each
// command's own usage for "songlift-cli COMMAND --help".

#include <QString>
#include <QStringList>

// "-h" or "--help".
bool isHelpOption(const QString& argument);
// "-V" or "--version".
bool isVersionOption(const QString& argument);

// The text of "songlift-cli --help".
QString programUsage();

// Whether the arguments after the command ask for its usage: a "-h" or "--help" that is not the
// value of one of the command's options ("copy --playlist --help" copies the playlist "--help").
// False for an unknown command.
bool commandHelpRequested(const QString& command, const QStringList& arguments);

// The usage of one command; empty for an unknown command.
QString commandUsage(const QString& command);
