#pragma once
// Catalogue texts break lines with CR LF; widgets want a plain line feed.

#include <QString>

inline QString forDisplay(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }
