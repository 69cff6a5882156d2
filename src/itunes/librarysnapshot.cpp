#include "itunes/librarysnapshot.h"

#include "browser/songgridmodel.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/songliftstate.h"
#include "ipod/fieldrendering.h"
#include "itunes/libraryconnection.h"
#include "itunes/snapshotindex.h"
#include "platform/prompter.h"

namespace {

// numbers gives the texts of the track's numbers: mostly small and repeated, each is made once per
// read and shared by the tracks, instead of once per track.
TSingleSongInfo snapshotRecord(const LibraryTrack& track, const FieldRenderer& numbers) {
  TSingleSongInfo record;
  record.Title = track.name;
  record.Artist = track.artist;
  record.Album = track.album;
  record.TrackNr = numbers.Number(track.trackNumber);
  record.CDNr = numbers.Number(track.discNumber);
  record.Year = numbers.Number(track.year);
  record.Genre = track.genre;
  record.Comment = track.comment;
  record.FileName = track.location;
  record.Size = track.size;
  record.Length = track.time;
  record.PlayCount = track.playedCount;
  record.Composer = track.composer;
  record.Bitrate = numbers.Number(track.bitRate);
  record.iTunesLocation = track.location;
  return record;
}

}  // namespace

LibrarySnapshot::LibrarySnapshot(SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter,
                                 RunView& view, LibraryConnection& connection, SongGridModel& grid)
    : state_(state),
      catalogue_(catalogue),
      log_(log),
      prompter_(prompter),
      view_(view),
      connection_(connection),
      grid_(grid) {}

bool LibrarySnapshot::LoadiTunesSnapshot() {
  state_.iTunesSongs.clear();
  snapshotComplete_ = false;
  if (!connection_.Connect()) return false;
  try {
    snapshotComplete_ = readTracks();
  } catch (const LibraryError& error) {
    // The library stopped answering part way: a partial snapshot would pass for the library's
    // whole content, so none is kept and the user hears that the library does not respond; the log
    // keeps the real reason.
    log_.AppendLog(QString::fromUtf8(error.what()));
    const QString text = catalogue_.text(Msg::iTunesNotResponding);
    log_.AppendLog(text);
    prompter_.showMessage(text, catalogue_.text(Msg::CaptioniTunesImport), MessageIcon::Information);
  }
  if (!snapshotComplete_) state_.iTunesSongs.clear();
  return snapshotComplete_;
}

bool LibrarySnapshot::readTracks() {
  MusicLibrary& library = *connection_.library();
  const LibraryPlaylistId tracks = library.libraryPlaylist();
  const int count = library.trackCount(tracks);

  view_.setStatusText(catalogue_.text(Msg::StatusLoadingSongData));
  view_.pumpMessages();
  view_.setProgressRange(0, count);
  view_.setProgressValue(0);

  state_.iTunesSongs.reserve(count);
  const FieldRenderer numbers;
  for (int index = 1; index <= count; ++index) {
    view_.setProgressValue(index);
    // The application is closing: the snapshot would be cut short, so it is given up.
    if (view_.pumpMessages()) return false;
    const LibraryTrack track = library.trackAt(tracks, index);
    if (track.kind != TrackKindFile) continue;
    state_.iTunesSongs.append(snapshotRecord(track, numbers));
  }
  return true;
}

bool LibrarySnapshot::CompareWithiTunes() {
  if (!connection_.Connect()) return false;
  if (!snapshotComplete_) return false;
  markSongsMissingFrom(state_.iPodSongs, state_.iTunesSongs);
  grid_.FillSongGrid(false);
  return true;
}
