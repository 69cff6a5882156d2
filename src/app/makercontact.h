#pragma once
// Where users reach the program's maker: the web site and the support mailbox. Kept in this one
// place so that the help page, its feedback button and the error report always agree.

#include <QString>
#include <QUrl>

// https://songlift.example.org
QUrl makerWebSite();
// support@songlift.example.org
QString supportMailAddress();
// A new e-mail to the support address; with a subject when one is given.
QUrl supportMailUrl(const QString& subject = QString());
