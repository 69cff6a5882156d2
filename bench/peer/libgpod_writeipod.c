/* Writes an iPod tree with libgpod, for comparing what songlift-cli dump and libgpod_dump read from
 * the same iPod: ROOT/iPod_Control/iTunes/iTunesDB with SONGS songs whose play counts, ratings and
 * last-played times vary, a master playlist and one playlist, and ROOT/iPod_Control/Music. The files
 * the iPod writes beside the database between syncs are left to the caller.
 *
 *   libgpod_writeipod ROOT SONGS
 */

#include <glib.h>
#include <gpod/itdb.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: libgpod_writeipod ROOT SONGS\n");
    return 2;
  }
  const char* root = argv[1];
  const int songs = atoi(argv[2]);
  gchar* itunes = g_build_filename(root, "iPod_Control", "iTunes", NULL);
  gchar* music = g_build_filename(root, "iPod_Control", "Music", "F00", NULL);
  const int made = g_mkdir_with_parents(itunes, 0755) == 0 && g_mkdir_with_parents(music, 0755) == 0;
  g_free(itunes);
  g_free(music);
  if (!made) {
    fprintf(stderr, "cannot create the iPod folders below %s\n", root);
    return 1;
  }

  Itdb_iTunesDB* db = itdb_new();
  itdb_set_mountpoint(db, root);
  Itdb_Playlist* library = itdb_playlist_new("iPod", FALSE);
  itdb_playlist_set_mpl(library);
  itdb_playlist_add(db, library, -1);
  Itdb_Playlist* mix = itdb_playlist_new("Mix", FALSE);
  itdb_playlist_add(db, mix, -1);
  for (int i = 0; i < songs; ++i) {
    Itdb_Track* t = itdb_track_new();
    t->title = g_strdup_printf("Song %d", i);
    t->artist = g_strdup("Peer Artist");
    t->album = g_strdup("Peer Album");
    t->filetype = g_strdup("MPEG audio file");
    t->ipod_path = g_strdup_printf(":iPod_Control:Music:F00:S%04d.mp3", i);
    t->mediatype = ITDB_MEDIATYPE_AUDIO;
    t->size = 1000000 + i;
    t->tracklen = 180000 + 1000 * i;
    t->track_nr = i + 1;
    t->playcount = (guint32)(i % 5);
    t->rating = (guint32)((i % 6) * 20);
    /* Every third song was never played before the last sync. */
    t->time_played = i % 3 == 0 ? 0 : (time_t)(1200000000 + 3600 * i);
    itdb_track_add(db, t, -1);
    itdb_playlist_add_track(library, t, -1);
    if (i % 4 == 1) itdb_playlist_add_track(mix, t, -1);
  }
  GError* error = NULL;
  if (!itdb_write(db, &error)) {
    fprintf(stderr, "libgpod cannot write the database: %s\n", error ? error->message : "");
    itdb_free(db);
    return 1;
  }
  itdb_free(db);
  return 0;
}
