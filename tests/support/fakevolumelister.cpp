/*
 * Makes folders under one temporary folder and lists them as volumes, keeping each volume's label
 * by mount root.
 */
#include "support/fakevolumelister.h"

#include <QDir>

QString FakeVolumeLister::addVolume(const QString& name, VolumeKind kind, const QString& label) {
  // A failed temporary folder or mkpath lists nothing and returns an empty root.
  if (!dir_.isValid() || !QDir(dir_.path()).mkpath(name)) return {};
  const QString root = QDir(dir_.path()).filePath(name);
  volumes_.append({root, kind});
  labels_.insert(root, label);
  return root;
}

bool FakeVolumeLister::makeFolder(const QString& mountRoot, const QString& relativePath) {
  return QDir(mountRoot).mkpath(relativePath);
}

void FakeVolumeLister::addVanishedVolume(const QString& mountRoot, VolumeKind kind) {
  volumes_.append({mountRoot, kind});
}

void FakeVolumeLister::setReadOnly(const QString& mountRoot) {
  // Marks every listed entry with that root; a root that was never listed changes nothing.
  for (Volume& volume : volumes_)
    if (volume.mountRoot == mountRoot) volume.readOnly = true;
}
