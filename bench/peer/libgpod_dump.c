/* The peer reader for the dump comparison: parses an iTunesDB with libgpod and prints the fields that
 * `songlift-cli dump` prints, as JSON Lines in the same shape. Only the time of a whole run matters,
 * so the texts are rendered the plain C way (printf, strftime in UTC).
 *
 *   libgpod_dump FILE     a database file
 *   libgpod_dump ROOT     an iPod's root folder: libgpod reads the database the iPod keeps, the
 *                         compressed iTunesCDB where iPod_Control/Device/SysInfo names a model that
 *                         keeps one (such as "ModelNumStr: MC027", a nano of the fifth generation)
 */

#include <glib.h>
#include <gpod/itdb.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static void put_string(FILE* out, const char* s) {
  fputc('"', out);
  for (const unsigned char* p = (const unsigned char*)(s ? s : ""); *p; ++p) {
    if (*p == '"' || *p == '\\') {
      fputc('\\', out);
      fputc(*p, out);
    } else if (*p == '\n') {
      fputs("\\n", out);
    } else if (*p == '\r') {
      fputs("\\r", out);
    } else if (*p == '\t') {
      fputs("\\t", out);
    } else if (*p < 0x20) {
      fprintf(out, "\\u%04x", *p);
    } else {
      fputc(*p, out);
    }
  }
  fputc('"', out);
}

/* Every field follows an earlier one, so the comma goes before the key; the key itself is not
   escaped. */
static void put_field(FILE* out, const char* key, const char* value) {
  fprintf(out, ",\"%s\":", key);
  put_string(out, value);
}

/* iPod paths separate folders with colons: ":iPod_Control:Music:F00:S0001.mp3" gives "S0001.mp3",
   and a path without a colon is returned whole. */
static const char* file_name_of(const char* location) {
  if (!location) return "";
  const char* colon = strrchr(location, ':');
  return colon ? colon + 1 : location;
}

static void put_track(FILE* out, const Itdb_Track* t, long index, const char* root) {
  char text[512];
  fprintf(out, "{\"type\":\"song\",\"index\":%ld,\"TrackID\":%u", index, t->id);
  put_field(out, "Title", t->title);
  put_field(out, "Artist", t->artist);
  put_field(out, "Album", t->album);
  put_field(out, "Genre", t->genre);
  put_field(out, "Comment", t->comment);
  put_field(out, "Composer", t->composer);
  put_field(out, "FileName", file_name_of(t->ipod_path));
  /* Colons become slashes only past the root prefix, so a colon in root is kept; snprintf cuts the
     joined path at 511 bytes. */
  snprintf(text, sizeof text, "%s%s", root, t->ipod_path ? t->ipod_path : "");
  for (char* p = text + strlen(root); *p; ++p)
    if (*p == ':') *p = '/';
  put_field(out, "iPodFile", text);
  fprintf(out, ",\"Size\":%d", (gint32)t->size);
  /* The size read as signed 32-bit, in MiB with two decimals: 1000000 bytes give "0.95". */
  snprintf(text, sizeof text, "%.2f", (gint32)t->size / 1024.0 / 1024.0);
  put_field(out, "SizeMB", text);
  /* Seconds within the hour and whole hours: 3725000 ms gives h = 1, s = 125 and "1:02:05"; 59000
     ms gives "0:59"; under a second gives "0:00". */
  const long s = t->tracklen < 1000 ? 0 : (t->tracklen / 1000) % 3600;
  const long h = t->tracklen / 3600000;
  if (h > 0)
    snprintf(text, sizeof text, "%ld:%02ld:%02ld", h, s / 60, s % 60);
  else
    snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  put_field(out, "Length", text);
  snprintf(text, sizeof text, "%d", t->track_nr);
  put_field(out, "TrackNr", text);
  snprintf(text, sizeof text, "%d", t->cd_nr);
  put_field(out, "CDNr", text);
  snprintf(text, sizeof text, "%d", t->year);
  put_field(out, "Year", text);
  snprintf(text, sizeof text, "%d", t->bitrate);
  put_field(out, "Bitrate", text);
  fprintf(out, ",\"PlayCount\":%u,\"Rating\":%u", t->playcount, t->rating);
  text[0] = '\0';
  /* Zero means never played and leaves LastPlayed empty; a time at exactly midnight UTC prints as
     the date alone. */
  if (t->time_played != 0) {
    struct tm at;
    gmtime_r(&t->time_played, &at);
    strftime(text, sizeof text, at.tm_hour || at.tm_min || at.tm_sec ? "%d %b %Y %H:%M:%S" : "%d %b %Y", &at);
  }
  put_field(out, "LastPlayed", text);
  fputs("}\n", out);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: libgpod_dump FILE\n");
    return 2;
  }
  GError* error = NULL;
  /* A directory is read as the iPod's root with itdb_parse, anything else as the database file
     itself. */
  const int is_root = g_file_test(argv[1], G_FILE_TEST_IS_DIR);
  Itdb_iTunesDB* db = is_root ? itdb_parse(argv[1], &error) : itdb_parse_file(argv[1], &error);
  if (!db) {
    /* A failed parse prints one result line with libgpod's message and exits 3, apart from 2 for
       wrong usage. */
    fprintf(stdout, "{\"type\":\"result\",\"ok\":false,\"message\":");
    put_string(stdout, error ? error->message : "");
    fputs("}\n", stdout);
    return 3;
  }
  char* folder = is_root ? g_strdup(argv[1]) : g_path_get_dirname(argv[1]);
  /* Track pointer to index plus one, so that a member not found (NULL, zero) comes out as -1 after
     the subtraction below. */
  GHashTable* index_of = g_hash_table_new(g_direct_hash, g_direct_equal);
  long index = 0;
  for (GList* l = db->tracks; l; l = l->next, ++index) {
    g_hash_table_insert(index_of, l->data, GSIZE_TO_POINTER(index + 1));
    put_track(stdout, l->data, index, folder);
  }
  index = 0;
  for (GList* l = db->playlists; l; l = l->next, ++index) {
    const Itdb_Playlist* p = l->data;
    const int master = itdb_playlist_is_mpl((Itdb_Playlist*)p);
    fprintf(stdout, "{\"type\":\"playlist\",\"index\":%ld", index);
    put_field(stdout, "Name", p->name);
    fprintf(stdout, ",\"IsMaster\":%s,\"members\":[", master ? "true" : "false");
    /* The master playlist's members are not listed; it gets an empty array. */
    if (!master) {
      for (GList* m = p->members; m; m = m->next)
        fprintf(stdout, "%s%ld", m == p->members ? "" : ",",
                (long)GPOINTER_TO_SIZE(g_hash_table_lookup(index_of, m->data)) - 1);
    }
    fputs("]}\n", stdout);
  }
  fputs("{\"type\":\"result\",\"ok\":true,\"message\":\"\"}\n", stdout);
  g_hash_table_destroy(index_of);
  g_free(folder);
  itdb_free(db);
  return 0;
}
