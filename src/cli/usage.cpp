/*
 * Builds the help texts from one table of commands. programUsage lists every command as an item,
 * followed by fixed Files, Options and Exit status sections; commandUsage prints one command's
 * synopsis and wrapped description. item places a tag and its description at the kIndent column,
 * and wrapped fills lines up to kWidth. commandHelpRequested walks the arguments with the same
 * table, skipping the values of options that take one.
 */
#include "cli/usage.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>

namespace {
struct Command {
  QLatin1StringView name;
  QLatin1StringView arguments;
  QLatin1StringView description;
  // The options that take the next argument as their value; empty entries fill the rest.
  std::array<QLatin1StringView, 3> optionsWithValue;
};

using namespace Qt::Literals::StringLiterals;

// The table's order is the order of the Commands items in programUsage. A command without value
// options leaves optionsWithValue all empty views.
const Command kCommands[] = {
    {"dump"_L1,
     "PATH"_L1,
     "Load an iPod database and print its songs and playlists as JSON Lines. PATH is an iTunesDB or "
     "iTunesCDB file, the root folder of an iPod, or - to read the database from standard input. Play "
     "counts, ratings and last-played dates include what the iPod recorded beside the database since its "
     "last sync (Play Counts or PlayCounts.plist), and the iPod's On-The-Go playlists follow the "
     "database's own as \"On-The-Go N\": the songs as the window shows them."_L1,
     {}},
    {"copy"_L1,
     "[--ipod ROOT] --to FOLDER [--all | --playlist NAME ...] [--m3u]"_L1,
     "Copy every song (--all, the default) or the songs of the named playlists from the iPod at ROOT "
     "(else the first iPod found) into FOLDER, named as the settings say; prints the run's log lines. "
     "--m3u also writes each named playlist (every playlist with --all) as an M3U8 file into FOLDER, "
     "listing the songs copied there; an existing file is never replaced. Ctrl+C or SIGTERM cancels the "
     "run: the current file is finished or removed, the results are printed, and the exit code is 130 or "
     "143."_L1,
     {"--ipod"_L1, "--to"_L1, "--playlist"_L1}},
    {"sync"_L1,
     "[--ipod ROOT]"_L1,
     "Bring the music library up to the iPod at ROOT (a folder holding iPod_Control; else the first "
     "iPod found): copy the songs it lacks into its music folder, import them with their ratings, play "
     "counts and last-played dates, rebuild the iPod's playlists. Songs the library holds already take a "
     "higher play count, a later last-played date and a differing rating from the iPod. Prints the "
     "narration; questions are "
     "asked on the terminal, declined without one."_L1,
     {"--ipod"_L1}},
};

// Lines of the help are at most this long, and an item's description starts in this column. help2man
// takes an item whose name fills its line for a tagged paragraph only when the description below is
// indented by 20 columns or more.
constexpr qsizetype kWidth = 79;
constexpr qsizetype kIndent = 22;

// A linear search by exact name. An unknown command gives nullptr, which commandHelpRequested
// turns into false and commandUsage into an empty text.
const Command* find(const QString& name) {
  const auto* found =
      std::find_if(std::begin(kCommands), std::end(kCommands), [&](const Command& c) { return c.name == name; });
  return found == std::end(kCommands) ? nullptr : found;
}

// text broken at its blanks into lines of at most kWidth characters: the first line continues first,
// every further line starts with indent blanks.
QString wrapped(const QString& first, const QString& text, qsizetype indent) {
  QString out = first;
  qsizetype column = first.size();
  bool wordOnLine = false;
  // SkipEmptyParts folds runs of blanks into single gaps.
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    // A word moves to a new line only when a word is already there, so a word longer than the line
    // stays whole and overflows instead of leaving an empty line. Example: at column 75, a
    // 4-letter word needs 75+1+4=80 > 79, so it starts the next line at column indent.
    if (wordOnLine && column + 1 + word.size() > kWidth) {
      out += u'\n' + QString(indent, u' ');
      column = indent;
      wordOnLine = false;
    }
    if (wordOnLine) {
      out += u' ';
      ++column;
    }
    out += word;
    column += word.size();
    wordOnLine = true;
  }
  // An empty text still yields first followed by a newline.
  return out + u'\n';
}

// "  NAME DESCRIPTION", the description in column kIndent: beside the name when the name leaves room,
// else on the lines below it.
QString item(const QString& name, const QString& description) {
  const QString tag = u"  "_s + name;
  // The description needs two blanks after the tag. "  -h, --help" is 12 long, and 14 ≤ 22, so the
  // description is padded to column 22 on the same line. "  sync [--ipod ROOT]" is 20 long and
  // just fits. Copy's longer synopsis puts its description on the line below.
  if (tag.size() + 2 <= kIndent) return wrapped(tag.leftJustified(kIndent), description, kIndent);
  return tag + u'\n' + wrapped(QString(kIndent, u' '), description, kIndent);
}

QString synopsis(const Command& c) { return c.name + u' ' + c.arguments; }
}  // namespace

bool isHelpOption(const QString& argument) { return argument == "-h"_L1 || argument == "--help"_L1; }

bool isVersionOption(const QString& argument) { return argument == "-V"_L1 || argument == "--version"_L1; }

QString programUsage() {
  QString text =
      u"Usage: songlift-cli COMMAND [ARGUMENTS]\n"
      u"  or:  songlift-cli COMMAND --help\n"
      u"Copy the music on an iPod back to the computer, without a window.\n"
      u"\n"
      u"Commands:\n"_s;
  for (const Command& c : kCommands) text += item(synopsis(c), c.description);
  text += u"\n"_s;
  text += u"Files:\n"_s;
  text += wrapped(u"  "_s,
                  u"The settings and the log are songlift4.ini and songlift4.log in ~/.config/Songlift4/ (in "
                  u"$XDG_CONFIG_HOME/Songlift4/ where that is set), shared with the window program songlift. copy "
                  u"names folders and files as the settings say. copy and sync add their lines to the log; dump "
                  u"adds them only to a log that is already there. sync keeps the music library in \"Songlift "
                  u"Library\" in the music folder (~/Music, or wherever xdg-user-dir MUSIC points)."_s,
                  2);
  text += u"\nOptions:\n"_s;
  text += item(u"-h, --help"_s, u"Show this text; after a command, that command's usage."_s);
  text += item(u"-V, --version"_s, u"Show the program's version."_s);
  text += u"\nExit status:\n"_s;
  text += item(u"0"_s, u"Success."_s);
  text += item(u"1"_s,
               u"The output could not be written (a full disk; a reader that went away, such as head, ends "
               u"the command quietly), or copy or sync left songs behind."_s);
  text += item(u"2"_s, u"Bad usage."_s);
  text += item(u"3"_s, u"No iPod found, the database could not be loaded or the music library could not be read."_s);
  return text;
}

bool commandHelpRequested(const QString& command, const QStringList& arguments) {
  const Command* c = find(command);
  if (!c) return false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (isHelpOption(argument)) return true;
    const auto& options = c->optionsWithValue;
    // After an option that takes a value, i skips the next argument, so "copy --to --help" takes
    // "--help" as the folder. The isEmpty test keeps an empty argument from matching the table's
    // empty filler entries.
    if (!argument.isEmpty() && std::find(options.begin(), options.end(), argument) != options.end()) ++i;
  }
  return false;
}

QString commandUsage(const QString& command) {
  const Command* c = find(command);
  if (!c) return {};
  // The description starts at column 0 with no indent, so it wraps flush left at kWidth
  // characters.
  return u"Usage: songlift-cli "_s + synopsis(*c) + u'\n' + wrapped(QString(), c->description, 0) +
         u"\nRun \"songlift-cli --help\" for the files it uses and the exit status.\n"_s;
}
