#pragma once
// Opening a web address or a new e-mail in the user's own programs. Where no such program is set up
// (xdg-open finds no method), the user is shown the address instead of nothing happening.

#include <QString>
#include <QUrl>

class Catalogue;
class Prompter;
class QObject;

// Starts the desktop's opener for url without waiting for it; when it reports failure, shows
// shownAddress in a message. The opener is "xdg-open" unless opener names another program.
void openForUser(const QUrl& url, const QString& shownAddress, const Catalogue& catalogue, Prompter& prompter,
                 QObject* parent, const QString& opener = QStringLiteral("xdg-open"));
