#pragma once
// Changing a file that must never be seen half-changed: the change is made on a copy beside it,
// and the copy replaces the file in one rename once its bytes are on the disk.

#include <QString>
#include <functional>

// Copies the file at path to a hidden temporary file in its folder, lets edit change that copy
// (edit gets the copy's path and answers whether it succeeded), flushes the copy to the disk, gives
// it the file's last-write time and permissions, and renames it over the file. Returns false, with
// the file as it was and no temporary file left, when any step fails, edit refuses, or the file
// changed while the copy was edited; a file without write permission for its owner is left alone.
// A link is followed: the file it names is the one changed.
bool rewriteFileSafely(const QString& path, const std::function<bool(const QString& copy)>& edit);
