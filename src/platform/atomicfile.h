#pragma once
// Replacing a whole file so that a failure at any point leaves the old file as it was.

#include <QByteArray>
#include <QString>

// Writes bytes beside path and renames them into place. Returns false, with the old file
// untouched, when any step fails — a full disk included; reason, when given, then receives the
// system's words for it.
bool replaceFileAtomically(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
