#pragma once
// The tests a target folder passes before anything is copied into it: its names must survive the
// path cleaning unchanged, it must not lie on a network share, and its volume should have room.
//
// On Linux a drive root is a volume's mount root and is accepted like any other folder; a network
// share is a folder whose volume has a network file system (NFS, SMB/CIFS, sshfs, ...). Windows
// paths without a drive letter (a share's "\\server\share") are refused by the cleaning itself.

#include <QByteArray>
#include <QString>

#include "copy/targetpathrules.h"

// The folder with the flavour's separator at its end (an empty folder stays empty).
QString withClosingSeparator(const QString& folder, PathFlavour flavour);

// True for the file system types (as QStorageInfo names them) that reach another machine.
bool isNetworkFileSystemType(const QByteArray& fileSystemType);
// The file system type of the volume holding folder or its nearest existing parent; empty when none
// can be examined.
QByteArray fileSystemTypeOf(const QString& folder);

// Whether folder (with or without its closing separator) may take the copies: cleaning
// folder + "dummy.dat" must give the same path, compared without regard to case, and the folder must
// not lie on a network file system. fileSystemType is the type of the folder's volume.
bool isUsableTargetFolder(const TargetPathRules& rules, const QString& folder, const QByteArray& fileSystemType);
// The same with the type of the folder's volume looked up.
bool isUsableTargetFolder(const TargetPathRules& rules, const QString& folder);

// Whether the volume of folder has at least neededBytes free. A volume that cannot be examined
// counts as too small, so the user is asked rather than the copy failing half way.
bool hasRoomFor(const QString& folder, qint64 neededBytes);
