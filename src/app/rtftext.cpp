#include "app/rtftext.h"

#include <QList>
#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace {
// The upper half of Windows code page 1252 where it differs from Latin-1; unassigned bytes keep the
// Latin-1 control character, as Windows does when converting them.
constexpr std::array<char16_t, 32> kCp1252Upper = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr int kDefaultCodePage = 1252;
constexpr int kUtf8CodePage = 65001;
// Control words are at most 32 letters and their parameters fit a signed 32-bit number; anything
// longer is read as far as that and the rest treated as text, so a damaged file cannot stall the reader.
constexpr int kMaxWordLength = 32;
constexpr int kMaxParameterDigits = 10;

QString decodeCp1252(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text.append(byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252Upper[byte - 0x80]) : QChar(byte));
  }
  return text;
}

QString decodeInCodePage(const QByteArray& bytes, int codePage) {
  if (codePage == kDefaultCodePage) return decodeCp1252(bytes);
  if (codePage == kUtf8CodePage) return QString::fromUtf8(bytes);
  // Other code pages need the system's conversion tables; without them the bytes are taken as the
  // default code page, which keeps plain ASCII readable.
  const QByteArray name = codePage == 10000 ? QByteArray("macintosh") : "windows-" + QByteArray::number(codePage);
  QStringDecoder decoder(name.constData());
  if (!decoder.isValid()) {
    decoder = QStringDecoder(("cp" + QByteArray::number(codePage)).constData());
    if (!decoder.isValid()) return decodeCp1252(bytes);
  }
  return decoder.decode(bytes);
}

// Groups whose contents are not part of the body text even when they do not start with \*.
bool isSkippedDestination(QByteArrayView word) {
  static constexpr const char* kDestinations[] = {"fonttbl",
                                                  "colortbl",
                                                  "stylesheet",
                                                  "info",
                                                  "pict",
                                                  "object",
                                                  "objdata",
                                                  "header",
                                                  "headerl",
                                                  "headerr",
                                                  "headerf",
                                                  "footer",
                                                  "footerl",
                                                  "footerr",
                                                  "footerf",
                                                  "footnote",
                                                  "fldinst",
                                                  "listtable",
                                                  "listoverridetable",
                                                  "revtbl",
                                                  "rsidtbl",
                                                  "generator",
                                                  "xmlnstbl",
                                                  "themedata",
                                                  "colorschememapping",
                                                  "latentstyles",
                                                  "datastore",
                                                  "filetbl",
                                                  "nonshppict",
                                                  "template",
                                                  "private",
                                                  "bkmkstart",
                                                  "bkmkend"};
  for (const char* destination : kDestinations) {
    if (word == QByteArrayView(destination)) return true;
  }
  return false;
}

// Words that stand for one character of text.
const char16_t* characterWord(QByteArrayView word) {
  struct Entry {
    const char* word;
    const char16_t* text;
  };
  static constexpr Entry kWords[] = {{"par", u"\n"},           {"line", u"\n"},          {"sect", u"\n"},
                                     {"page", u"\n"},          {"row", u"\n"},           {"tab", u"\t"},
                                     {"cell", u"\t"},          {"emdash", u"\u2014"},    {"endash", u"\u2013"},
                                     {"emspace", u"\u2003"},   {"enspace", u"\u2002"},   {"qmspace", u"\u2005"},
                                     {"bullet", u"\u2022"},    {"lquote", u"\u2018"},    {"rquote", u"\u2019"},
                                     {"ldblquote", u"\u201C"}, {"rdblquote", u"\u201D"}, {"zwj", u"\u200D"},
                                     {"zwnj", u"\u200C"},      {"ltrmark", u"\u200E"},   {"rtlmark", u"\u200F"}};
  for (const Entry& entry : kWords) {
    if (word == QByteArrayView(entry.word)) return entry.text;
  }
  return nullptr;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class RtfReader {
 public:
  explicit RtfReader(const QByteArray& rtf) : in_(rtf) {}

  QList<RtfRun> read() {
    while (pos_ < in_.size()) {
      const char c = in_.at(pos_++);
      switch (c) {
        case '{':
          openGroup();
          break;
        case '}':
          closeGroup();
          break;
        case '\\':
          readControl();
          break;
        case '\r':
        case '\n':
          break;
        default:
          textByte(c);
          break;
      }
    }
    flushBytes();
    return runs_;
  }

 private:
  struct GroupState {
    int unicodeFallbackLength = 1;
    bool skipped = false;
    bool bold = false;
    int halfPoints = 0;
  };

  void openGroup() {
    flushBytes();
    fallbackToSkip_ = 0;
    groups_.append(state_);
    groupJustOpened_ = true;
  }

  void closeGroup() {
    flushBytes();
    fallbackToSkip_ = 0;
    groupJustOpened_ = false;
    // A stray closing brace has no group to end; the text goes on with the current state.
    if (!groups_.isEmpty()) state_ = groups_.takeLast();
  }

  void readControl() {
    const bool firstInGroup = groupJustOpened_;
    groupJustOpened_ = false;
    if (pos_ >= in_.size()) return;
    const char c = in_.at(pos_);
    if (isAsciiLetter(c)) {
      controlWord(firstInGroup);
    } else {
      ++pos_;
      controlSymbol(c, firstInGroup);
    }
  }

  void controlWord(bool firstInGroup) {
    const qsizetype start = pos_;
    while (pos_ < in_.size() && pos_ - start < kMaxWordLength && isAsciiLetter(in_.at(pos_))) ++pos_;
    const QByteArrayView word(in_.constData() + start, pos_ - start);

    bool hasParameter = false;
    qint64 parameter = 0;
    const bool negative =
        pos_ < in_.size() && in_.at(pos_) == '-' && pos_ + 1 < in_.size() && isAsciiDigit(in_.at(pos_ + 1));
    if (negative) ++pos_;
    for (int digits = 0; pos_ < in_.size() && digits < kMaxParameterDigits && isAsciiDigit(in_.at(pos_)); ++digits) {
      parameter = parameter * 10 + (in_.at(pos_++) - '0');
      hasParameter = true;
    }
    if (negative) parameter = -parameter;
    if (pos_ < in_.size() && in_.at(pos_) == ' ') ++pos_;

    if (word == "bin") {
      // Binary data is never text and may hold braces and backslashes.
      flushBytes();
      pos_ += std::clamp<qint64>(parameter, 0, in_.size() - pos_);
      return;
    }
    if (firstInGroup && isSkippedDestination(word)) {
      state_.skipped = true;
      return;
    }
    if (word == "uc") {
      state_.unicodeFallbackLength = hasParameter ? static_cast<int>(std::clamp<qint64>(parameter, 0, 255)) : 1;
      return;
    }
    if (word == "ansicpg" && hasParameter) {
      flushBytes();
      codePage_ = static_cast<int>(parameter);
      return;
    }
    if (word == "pc" || word == "pca" || word == "mac") {
      flushBytes();
      codePage_ = word == "pc" ? 437 : word == "pca" ? 850 : 10000;
      return;
    }
    if (word == "u" && hasParameter) {
      if (takeFallback()) return;
      // The parameter is a signed 16-bit number; code units above 32767 are written negative.
      put(QChar(static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter)));
      fallbackToSkip_ = state_.unicodeFallbackLength;
      return;
    }
    if (word == "b" || word == "plain" || word == "fs") {
      // Text gathered so far keeps the format it was written in.
      flushBytes();
      if (word == "b") state_.bold = !hasParameter || parameter != 0;
      if (word == "fs") state_.halfPoints = hasParameter ? static_cast<int>(std::clamp<qint64>(parameter, 0, 4000)) : 0;
      if (word == "plain") {
        state_.bold = false;
        state_.halfPoints = 0;
      }
      return;
    }
    if (takeFallback()) return;
    if (const char16_t* text = characterWord(word)) put(QString::fromUtf16(text));
  }

  void controlSymbol(char symbol, bool firstInGroup) {
    switch (symbol) {
      case '*':
        // An ignorable destination: whatever this reader does not know of it is left out, and it
        // knows of none that carries body text.
        if (firstInGroup) state_.skipped = true;
        return;
      case '\'': {
        const int high = pos_ < in_.size() ? hexValue(in_.at(pos_)) : -1;
        const int low = pos_ + 1 < in_.size() ? hexValue(in_.at(pos_ + 1)) : -1;
        if (high < 0 || low < 0) return;
        pos_ += 2;
        if (takeFallback() || state_.skipped) return;
        bytes_.append(static_cast<char>(high * 16 + low));
        return;
      }
      default:
        break;
    }
    if (takeFallback()) return;
    switch (symbol) {
      case '\\':
      case '{':
      case '}':
        textByte(symbol);
        return;
      case '~':
        put(QChar(0x00A0));
        return;
      case '_':
        put(QChar(0x2011));
        return;
      case '\r':
      case '\n':
        put(QStringLiteral("\n"));
        return;
      default:
        // \- (optional hyphen), \| and \: (formula and index marks) and unknown symbols show nothing.
        return;
    }
  }

  void textByte(char c) {
    if (takeFallback() || state_.skipped) return;
    bytes_.append(c);
  }

  // Consumes one of the fallback characters that follow a \uN; true when this one was such.
  bool takeFallback() {
    if (fallbackToSkip_ == 0) return false;
    --fallbackToSkip_;
    return true;
  }

  void put(const QString& text) {
    if (state_.skipped) return;
    flushBytes();
    append(text);
  }

  void append(const QString& text) {
    if (text.isEmpty()) return;
    if (runs_.isEmpty() || runs_.last().bold != state_.bold || runs_.last().halfPoints != state_.halfPoints)
      runs_.append({QString(), state_.bold, state_.halfPoints});
    runs_.last().text += text;
  }

  // Bytes are gathered until something else comes, so that characters of several bytes in a
  // double-byte code page reach the decoder whole.
  void flushBytes() {
    if (bytes_.isEmpty()) return;
    append(decodeInCodePage(bytes_, codePage_));
    bytes_.clear();
  }

  const QByteArray& in_;
  qsizetype pos_ = 0;
  QList<GroupState> groups_;
  GroupState state_;
  bool groupJustOpened_ = false;
  int fallbackToSkip_ = 0;
  int codePage_ = kDefaultCodePage;
  QByteArray bytes_;
  QList<RtfRun> runs_;
};
}  // namespace

QList<RtfRun> rtfToRuns(const QByteArray& rtf) { return RtfReader(rtf).read(); }

QString rtfToPlainText(const QByteArray& rtf) {
  QString text;
  for (const RtfRun& run : rtfToRuns(rtf)) text += run.text;
  return text;
}
