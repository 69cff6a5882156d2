#pragma once
// Texts shown as menu items.

#include <QLatin1String>
#include <QString>

// A menu caption shows "&" as a shortcut mark unless it is doubled.
inline QString menuText(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }
