#include "copy/pendingcopies.h"

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <utility>

namespace {
// Besides its songs, a group is bounded by its bytes, which bounds the flush the next group may wait
// for, and by its time, so that the grid's marks follow the run closely and what a kill loses
// (nothing but copies that were not named yet, to be made again by the next run) stays small. Each
// flush is a trip to the disk of its own (a virtual disk's flush can cost tens of milliseconds),
// and on a slow disk the time bounds a group first.
constexpr qint64 kGroupBytes = 256 * 1024 * 1024;
constexpr qint64 kGroupMs = 1000;
}  // namespace

PendingCopies::PendingCopies(const TargetPathRules& rules, std::size_t groupSongs)
    : rules_(rules), groupSongs_(std::max<std::size_t>(groupSongs, 1)) {}

PendingCopies::~PendingCopies() = default;

bool PendingCopies::add(Copy copy) {
  if (filling_.copies.empty()) filling_.since.start();
  filling_.bytes += copy.copy->bytes();
  const auto [folder, name] = foldedFolderAndName(copy.target);
  InFolder& inFolder = filling_.byFolder[folder];
  inFolder.indexes.push_back(filling_.copies.size());
  inFolder.names.insert(name);
  if (QString key = TargetPathRules::numberedNameKey(name); !key.isEmpty()) inFolder.numberedKeys.insert(key);
  filling_.copies.push_back(std::move(copy));
  return filling_.copies.size() >= groupSongs_ || filling_.bytes >= kGroupBytes || filling_.since.elapsed() >= kGroupMs;
}

bool PendingCopies::flushEnded() const {
  return flushing_ && flushing_->flush.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void PendingCopies::startFlush(std::vector<FolderOnDevice> foldersFirst) {
  // One flush at a time: the caller names the group flushed before (takeFlushed) first.
  Q_ASSERT(!flushing_);
  if (flushing_) return;
  auto inFlight = std::make_unique<InFlight>();
  inFlight->group = std::exchange(filling_, {});
  inFlight->copies.reserve(inFlight->group.copies.size());
  for (const Copy& copy : inFlight->group.copies) inFlight->copies.push_back(copy.copy.get());
  inFlight->flush = std::async(std::launch::async, [folders = std::move(foldersFirst), copies = inFlight->copies] {
    if (!folders.empty()) syncFolders(folders);
    return flushCopies(copies);
  });
  flushing_ = std::move(inFlight);
}

PendingCopies::Flushed PendingCopies::takeFlushed(const std::function<void()>& whileWaiting) {
  if (!flushing_) return {};
  // Taken out first: naming the group may come back here (a name the next group takes is asked
  // for), which then finds no flush in progress.
  const std::unique_ptr<InFlight> inFlight = std::move(flushing_);
  while (inFlight->flush.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready)
    if (whileWaiting) whileWaiting();
  Flushed flushed;
  flushed.errors = inFlight->flush.get();
  flushed.copies = std::move(inFlight->group.copies);
  return flushed;
}

std::pair<QString, QString> PendingCopies::foldedFolderAndName(const QString& path) const {
  const qsizetype separator = path.lastIndexOf(rules_.separator());
  return {path.left(separator).toCaseFolded(), path.mid(separator + 1).toCaseFolded()};
}

PendingCopies::Holder PendingCopies::holderOf(const QString& path, qint64 nameLimitBytes) const {
  // A numbered name lies in the folder of the name it numbers, so only the copies in path's folder
  // can take path or one of its numbered names. The naming scheme asks for every song: the path is
  // folded once for both groups, and its family is made only where a group has copies in its folder.
  const auto [folder, name] = foldedFolderAndName(path);
  const InFolder* filling = inFolder(filling_, folder);
  const InFolder* flushing = flushing_ ? inFolder(flushing_->group, folder) : nullptr;
  if (filling == nullptr && flushing == nullptr) return Holder::None;
  const TargetPathRules::NameFamily family(rules_, path, nameLimitBytes);
  const QString key = family.numberedKey();
  if (filling != nullptr && holds(filling_, *filling, name, family, key)) return Holder::Filling;
  if (flushing != nullptr && holds(flushing_->group, *flushing, name, family, key)) return Holder::Flushing;
  return Holder::None;
}

const PendingCopies::InFolder* PendingCopies::inFolder(const Group& group, const QString& foldedFolder) {
  const auto found = group.byFolder.constFind(foldedFolder);
  return found == group.byFolder.cend() ? nullptr : &*found;
}

bool PendingCopies::holds(const Group& group, const InFolder& inFolder, const QString& foldedName,
                          const TargetPathRules::NameFamily& family, const QString& numberedKey) {
  // A group holds hundreds of copies, often in one folder: their names and keys rule most out at
  // once, and only the rest are tested one by one.
  if (!numberedKey.isEmpty() && !inFolder.names.contains(foldedName) && !inFolder.numberedKeys.contains(numberedKey))
    return false;
  return std::any_of(inFolder.indexes.begin(), inFolder.indexes.end(),
                     [&](std::size_t index) { return family.contains(group.copies[index].target); });
}
