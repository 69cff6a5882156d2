#pragma once
// Real song files for copy tests: numbered songs in a database and on disk, and what a folder holds.

#include <QByteArray>
#include <QString>
#include <QStringList>

class ITunesDBBuilder;

// Tracks 1..count titled "Song i" by "Band" on "Record", track number i, at
// :iPod_Control:Music:F00:Si.mp3, each stated to be bytes long.
void addNumberedSongs(ITunesDBBuilder& builder, int count, qint32 bytes);

// The bytes of song i's file: bytes long, filled so that songs can be told apart.
QByteArray numberedSongBytes(int i, qint32 bytes);

// Writes bytes to path, making its folders first.
bool writeFile(const QString& path, const QByteArray& bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Every file below folder, hidden ones included, relative to it and sorted.
QStringList filesBelow(const QString& folder);
