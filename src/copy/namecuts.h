#pragma once
// Shortening a name without breaking a character: a cut never falls inside a surrogate pair (an
// emoji) or between a letter and the accents that combine with it, so the shortened name is still
// text that every file system and playlist reader takes as it is.

#include <QString>

// The longest start of text that ends on a character boundary and is at most units UTF-16 units.
QString cutToUnits(const QString& text, qsizetype units);

// The longest start of text that ends on a character boundary and takes at most bytes bytes in the
// file system's encoding.
QString cutToBytes(const QString& text, qint64 bytes);

// A file name cut to bytes in the same way with its extension (a suffix of name, possibly empty)
// kept whole; only the part before it is shortened. A name whose extension alone is too long is cut
// as a whole.
QString cutNameToBytes(const QString& name, const QString& extension, qint64 bytes);

// The text with every UTF-16 unit that is half of a surrogate pair without its other half replaced
// by U+FFFD, as the file system's encoding writes it: the name a file gets on the disk.
QString withBrokenCharactersReplaced(const QString& text);
