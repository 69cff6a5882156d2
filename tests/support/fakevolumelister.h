#pragma once
// A VolumeLister for tests: every volume is a folder in a temporary folder of its own, listed with
// the kind and label the test gives it, in the order the test adds them.

#include <QHash>
#include <QTemporaryDir>

#include "platform/volumelister.h"

class FakeVolumeLister : public VolumeLister {
 public:
  // Creates the folder name (may contain blanks) and lists it as a mounted volume; returns its
  // mount root, or an empty string when the folder could not be made.
  QString addVolume(const QString& name, VolumeKind kind, const QString& label = {});
  // Creates a folder below a mount root, with its parents; returns false when that fails.
  static bool makeFolder(const QString& mountRoot, const QString& relativePath);
  // Lists a mount root that has no folder behind it, like a volume unmounted after being listed.
  void addVanishedVolume(const QString& mountRoot, VolumeKind kind);
  // Lists the volume at mountRoot as mounted read-only (its folder stays writable for the test).
  void setReadOnly(const QString& mountRoot);

  // The folder holding the volumes' folders.
  QString basePath() const { return dir_.path(); }

  QList<Volume> volumes() const override { return volumes_; }
  QString volumeLabel(const QString& mountRoot) const override { return labels_.value(mountRoot); }

 private:
  QTemporaryDir dir_;
  QList<Volume> volumes_;
  QHash<QString, QString> labels_;
};
