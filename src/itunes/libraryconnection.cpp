#include "itunes/libraryconnection.h"

#include <QElapsedTimer>
#include <QThread>

#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "platform/prompter.h"

LibraryConnection::LibraryConnection(LibraryOpener opener, const Catalogue& catalogue, Log& log, Prompter& prompter,
                                     RunView& view, LibraryPauses pauses, LibraryBackend backend)
    : opener_(std::move(opener)),
      catalogue_(catalogue),
      log_(log),
      prompter_(prompter),
      view_(view),
      pauses_(pauses),
      backend_(backend) {}

LibraryConnection::~LibraryConnection() = default;

bool LibraryConnection::askRetry() {
  return prompter_.askOkCancel(catalogue_.text(Msg::iTunesBusy), catalogue_.text(Msg::CaptioniTunesImport),
                               MessageIcon::Information);
}

bool LibraryConnection::Connect() {
  Release();
  for (;;) {
    try {
      library_ = opener_ ? opener_() : nullptr;
      if (library_) break;
    } catch (const LibraryError&) {
    }
    if (!askRetry()) return false;
  }
  Wait(pauses_.afterConnectMs);
  bool recentEnough = false;
  for (;;) {
    try {
      recentEnough = library_->checkVersion(1, 5);
      break;
    } catch (const LibraryError&) {
      if (!askRetry()) {
        Release();
        return false;
      }
    }
  }
  if (!recentEnough) {
    const QString text = catalogue_.text(Msg::iTunesTooOld);
    log_.AppendLog(text);
    prompter_.showMessage(text, catalogue_.text(Msg::CaptioniTunesImport), MessageIcon::Information);
    Release();
    return false;
  }
  return true;
}

void LibraryConnection::Release() { library_.reset(); }

void LibraryConnection::Wait(int ms) {
  QElapsedTimer timer;
  timer.start();
  // Messages are let through over and over; the short sleep keeps an idle wait from taking a
  // whole processor while it lasts.
  while (timer.elapsed() <= ms) {
    view_.pumpMessages();
    if (timer.elapsed() <= ms) QThread::msleep(std::min<qint64>(5, ms - timer.elapsed() + 1));
  }
}
