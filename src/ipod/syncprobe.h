#pragma once
// The iPod's own "Auto-update" setting. A library player that updates the iPod automatically may
// wipe songs from it as soon as it starts while the iPod is connected, so before every import the
// setting is read and, unless the iPod is managed manually, the user ejects it first.
//
// On Linux the iPod "is still there" while its root is the mount root of a mounted volume and holds
// iPod_Control. A root that is no mount root (an iPod copied to a disk folder) is not a device that a
// player could update: the log says it has nothing to eject and the import goes on. Nor can a player change a volume
// mounted read-only (a disk image of an iPod, say): it is not asked for either.

#include <QString>

class Catalogue;
class Log;
class Prompter;
class VolumeLister;

// The setting file below an iPod's root.
QString iTunesPrefsPathOf(const QString& iPodRoot);

// True when the iPod must be treated as updated automatically: byte 10 of its iTunesPrefs is 1, or
// the file is missing, unreadable or too short to have that byte (the safe answer).
bool ProbeAutoUpdate(const QString& iPodRoot);

// Whether the iPod at iPodRoot is still mounted and holds iPod_Control.
bool iPodStillConnected(const QString& iPodRoot, const VolumeLister& volumes);
// Whether the iPod at iPodRoot is the root of a volume mounted read-only.
bool iPodMountedReadOnly(const QString& iPodRoot, const VolumeLister& volumes);

// The first step of every import: when the iPod updates automatically, asks the user to eject it
// (OK looks again, Cancel gives up) until it is gone. False when the user cancelled.
bool MakeiPodSafe(const QString& iPodRoot, const VolumeLister& volumes, const Catalogue& catalogue, Log& log,
                  Prompter& prompter);
