#pragma once
// The mounted volumes as the iPod scan sees them. The rest of the program never asks the system
// about mounts directly: the Linux implementation reads the system's mount table, tests list
// folders of their own.

#include <QList>
#include <QString>

// The role a volume plays for the iPod search: a removable drive is always examined, a fixed disk
// or a RAM disk only when the program folder asks for it, anything else never.
enum class VolumeKind { Removable, Fixed, Ram, Other };

struct Volume {
  QString mountRoot;  // absolute folder the volume is mounted on, without a trailing "/" (but "/")
  VolumeKind kind = VolumeKind::Other;
  bool readOnly = false;  // mounted read-only: nothing on it can be changed
};

class VolumeLister {
 public:
  virtual ~VolumeLister() = default;
  // The volumes mounted now and ready to be read, each mount root once, in no particular order.
  virtual QList<Volume> volumes() const = 0;
  // The volume label of the volume mounted at mountRoot; empty when it has none or is gone.
  virtual QString volumeLabel(const QString& mountRoot) const = 0;
};
