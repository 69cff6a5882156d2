/*
 * Wires the harness members into one load: the constructor loads the English catalogue and opens a
 * log file in the temporary folder. Each load notes how many log lines already exist, so
 * readerLines returns only the lines of the latest load.
 */
#include "support/loadharness.h"

LoadHarness::LoadHarness() {
  catalogue.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
  log = std::make_unique<Log>(catalogue, logDir.filePath(QStringLiteral("songlift4.log")));
}

LoadResult LoadHarness::loadBytes(const QByteArray& database) {
  // Assigning a new TemporaryiPod destroys the one from any earlier call, and its folder with it.
  iPod = std::make_unique<TemporaryiPod>(database);
  return loadiPod(iPod->root());
}

LoadResult LoadHarness::loadiPod(const QString& root) {
  state.iPodDrive = root;
  // Taken before the loader is built, so every line the load writes falls after this count.
  linesBefore_ = log->lines().size();
  iPodLibraryLoader loader(state, catalogue, *log, prompter, view);
  return loader.loadiPodLibrary();
}

QStringList LoadHarness::readerLines() const {
  // An empty line and the start line open every load that is not part of a synchronisation.
  const qsizetype skip = state.AutoSyncActive ? 0 : 2;
  return log->lines().mid(linesBefore_ + skip);
}

QStringList LoadHarness::messages() const {
  QStringList texts;
  for (const ScriptedPrompter::Shown& s : prompter.shown()) texts << s.text;
  return texts;
}
