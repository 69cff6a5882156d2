/*
 * Tests the RTF reader through its two entry points: rtfToRuns, which splits the text into runs
 * carrying a bold flag and a font size, and rtfToPlainText, which keeps only the text. Each test
 * pairs a _data table of input bytes and expected results with a body that fetches one row and
 * compares. The rows cover control words, escapes, code pages, Unicode fallbacks, skipped
 * destinations and broken input. The last test reads the RTF files kept under the source tree and
 * checks their text.
 */
#include <QFile>
#include <QStringDecoder>
#include <QTest>

#include "app/rtftext.h"

namespace {
// A document as word processors write it: header tables, document information, a generator stamp,
// paragraph formatting and a closing \par.
const char kWordProcessorDocument[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"
    "{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue255;}\r\n"
    "{\\stylesheet{\\s0 Normal;}{\\s1\\b Heading 1;}}\r\n"
    "{\\info{\\title Read me}{\\author Someone}{\\creatim\\yr2024\\mo1\\dy2}}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\b\\f0\\fs22 Songlift\\b0\\par\r\n"
    "\\pard\\fi-360\\li720 Copies songs back \\endash  with their names.\\par\r\n"
    "}\r\n";
}  // namespace

class TestRtfText : public QObject {
  Q_OBJECT

 private slots:
  void runs_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QList<RtfRun>>("runs");
    // The size is the \fs parameter as written (24 stays 24). The \par after the group becomes the
    // leading newline of the next run, which falls back to the outer size 16.
    QTest::newRow("bold group with its size")
        << QByteArray("{\\rtf1\\fs16{\\b\\fs24 Title}\\par body}")
        << QList<RtfRun>{{QStringLiteral("Title"), true, 24}, {QStringLiteral("\nbody"), false, 16}};
    // \b0 closes the bold run. Its first blank only delimits the word, so the plain run starts
    // with the second blank.
    QTest::newRow("switched off inside a run")
        << QByteArray("{\\rtf1 \\b bold\\b0  plain}")
        << QList<RtfRun>{{QStringLiteral("bold"), true, 0}, {QStringLiteral(" plain"), false, 0}};
    // \plain turns bold off and sets the size to 0, not back to an earlier size.
    QTest::newRow("plain resets") << QByteArray("{\\rtf1 \\b\\fs30 a\\plain b}")
                                  << QList<RtfRun>{{QStringLiteral("a"), true, 30}, {QStringLiteral("b"), false, 0}};
    // A bold style in the style sheet is no text, and a format that changes back joins its run.
    QTest::newRow("skipped groups and joined runs")
        << QByteArray("{\\rtf1{\\stylesheet{\\s1\\b Heading;}}a{\\b }b\\'e4}")
        << QList<RtfRun>{{QStringLiteral("ab\u00E4"), false, 0}};
    // The hex byte is decoded with the run it belongs to, so the ä stays bold even though \b0
    // follows it.
    QTest::newRow("bytes before a switch keep their format")
        << QByteArray("{\\rtf1 \\b M\\'e4rz\\b0 x}")
        << QList<RtfRun>{{QStringLiteral("M\u00E4rz"), true, 0}, {QStringLiteral("x"), false, 0}};
  }

  void runs() {
    QFETCH(QByteArray, rtf);
    QFETCH(QList<RtfRun>, runs);
    // The whole list is compared, so a run split in two fails the row just as wrong text would.
    QCOMPARE(rtfToRuns(rtf), runs);
  }

  void plainText_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("paragraphs") << QByteArray("{\\rtf1\\ansi Hello\\par World}") << QStringLiteral("Hello\nWorld");
    QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}") << QStringLiteral("a\nb\tc");
    // Each \cell adds a tab and \row a newline, so two cells give a, tab, b, tab before the row
    // break.
    QTest::newRow("table cells and rows")
        << QByteArray("{\\rtf1 \\trowd a\\cell b\\cell\\row c}") << QStringLiteral("a\tb\t\nc");
    // One blank after a control word ends it; a second blank is text.
    QTest::newRow("delimiting blank") << QByteArray("{\\rtf1 \\b bold\\b0  plain}") << QStringLiteral("bold plain");
    // The minus belongs to the parameter, so -360 is consumed with \fi and none of it reaches the
    // text.
    QTest::newRow("negative parameter") << QByteArray("{\\rtf1 \\fi-360 Text}") << QStringLiteral("Text");
    // \pararsid12 must be read as one word with its number, not as \par followed by letters, or a
    // newline would appear before x.
    QTest::newRow("word that starts like par")
        << QByteArray("{\\rtf1 \\pard\\plain\\pararsid12 x}") << QStringLiteral("x");
    QTest::newRow("escaped symbols") << QByteArray("{\\rtf1 a\\\\b\\{c\\}}") << QStringLiteral("a\\b{c}");
    // \~ becomes a no-break space and \_ a non-breaking hyphen, while the optional hyphen \- is
    // dropped.
    QTest::newRow("special spaces and hyphens")
        << QByteArray("{\\rtf1 a\\~b\\_c\\-d}") << QStringLiteral("a\u00A0b\u2011cd");
    QTest::newRow("typographic words")
        << QByteArray("{\\rtf1 \\ldblquote x\\rdblquote  \\lquote y\\rquote  \\emdash\\endash\\bullet}")
        << QStringLiteral("\u201Cx\u201D \u2018y\u2019 \u2014\u2013\u2022");
    // Raw line breaks in the file are not text; only an escaped line break, as in the next row,
    // makes a paragraph.
    QTest::newRow("line breaks of the file") << QByteArray("{\\rtf1 a\r\nb\nc\rd}") << QStringLiteral("abcd");
    QTest::newRow("escaped line break is a paragraph") << QByteArray("{\\rtf1 a\\\nb}") << QStringLiteral("a\nb");

    QTest::newRow("hex in default code page")
        << QByteArray("{\\rtf1\\ansi M\\'e4rz \\'80 \\'93q\\'94}") << QStringLiteral("M\u00E4rz \u20AC \u201Cq\u201D");
    QTest::newRow("raw high bytes in default code page")
        << QByteArray("{\\rtf1 M\xe4rz}") << QStringLiteral("M\u00E4rz");
    QTest::newRow("hex in named code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}") << QStringLiteral("\u041F\u0440\u0438");
    // In a double-byte code page two hex escapes form one character, so four bytes give two
    // characters here.
    QTest::newRow("double-byte code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}") << QStringLiteral("\u3042\u3044");
    QTest::newRow("code page of the pc charset") << QByteArray("{\\rtf1\\pc \\'84}") << QStringLiteral("\u00E4");
    QTest::newRow("upper-case hex") << QByteArray("{\\rtf1 \\'C4}") << QStringLiteral("\u00C4");
    // An escape whose second digit is not hex is dropped, and the digits after it stay as text:
    // a\'4gb gives a4gb.
    QTest::newRow("broken hex is dropped") << QByteArray("{\\rtf1 a\\'4gb}") << QStringLiteral("a4gb");

    QTest::newRow("unicode with one fallback") << QByteArray("{\\rtf1 \\u8364?x}") << QStringLiteral("\u20ACx");
    QTest::newRow("fallback as hex") << QByteArray("{\\rtf1 \\u228\\'e4x}") << QStringLiteral("\u00E4x");
    QTest::newRow("two fallback characters") << QByteArray("{\\rtf1 \\uc2\\u8364 EUx}") << QStringLiteral("\u20ACx");
    QTest::newRow("no fallback") << QByteArray("{\\rtf1 \\uc0\\u8364 x}") << QStringLiteral("\u20ACx");
    // A negative parameter is a signed 16-bit code unit: -3913 + 65536 = 61623, which is U+F0B7.
    QTest::newRow("negative code unit") << QByteArray("{\\rtf1 \\u-3913?}") << QStringLiteral("\uF0B7");
    // -10179 + 65536 = 0xD83D and -8704 + 65536 = 0xDE00, a surrogate pair that joins into one
    // character.
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?!}")
                                    << QString::fromUtf8("\xF0\x9F\x98\x80!");
    QTest::newRow("fallback length ends with its group")
        << QByteArray("{\\rtf1\\uc2{\\uc1\\u8364?x}\\u8364??y}") << QStringLiteral("\u20ACx\u20ACy");
    // Closing the group ends the skip, so the x after it is kept although one fallback was still
    // owed.
    QTest::newRow("group end stops the fallback") << QByteArray("{\\rtf1 {\\u8364}x}") << QStringLiteral("\u20ACx");
    QTest::newRow("control word counts as one fallback")
        << QByteArray("{\\rtf1 \\u8364\\par x}") << QStringLiteral("\u20ACx");

    QTest::newRow("font, colour and style tables")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1;}{\\stylesheet{\\s1 Head;}}Body}")
        << QStringLiteral("Body");
    QTest::newRow("document information")
        << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}Body}") << QStringLiteral("Body");
    QTest::newRow("ignorable destination")
        << QByteArray("{\\rtf1{\\*\\generator Riched20;}{\\*\\unknownthing {nested} text}Body}")
        << QStringLiteral("Body");
    // \bin4 skips its four bytes raw, so the brace pair and the backslash after it open nothing,
    // and only c remains.
    QTest::newRow("picture with binary data")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e47}b\\bin4 {}\\xc}") << QStringLiteral("abc");
    // A \bin length beyond the end stops reading, and only the text before it survives.
    QTest::newRow("binary length beyond the end") << QByteArray("{\\rtf1 a\\bin99 xy") << QStringLiteral("a");
    // Of a field only the \fldrslt text is kept; the instruction in \fldinst is skipped.
    QTest::newRow("field shows its result")
        << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"https://x\"}}{\\fldrslt{the site}}}.}")
        << QStringLiteral("see the site.");
    QTest::newRow("headers and footers") << QByteArray("{\\rtf1{\\header Page}{\\footerr Foot}Body}")
                                         << QStringLiteral("Body");
    // \info is a destination only as the first word of its group; after \b it is an ordinary word,
    // so x stays.
    QTest::newRow("destination word inside a group is no destination")
        << QByteArray("{\\rtf1{\\b\\info x}}") << QStringLiteral("x");

    QTest::newRow("stray closing brace") << QByteArray("}a{b") << QStringLiteral("ab");
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1{{{a") << QStringLiteral("a");
    QTest::newRow("backslash at the end") << QByteArray("{\\rtf1 a\\") << QStringLiteral("a");
    // The expected text shows the first 32 letters taken as the word and the last 8 kept as text.
    QTest::newRow("overlong control word")
        << QByteArray("{\\rtf1 \\") + QByteArray(40, 'x') + QByteArray(" y}") << QStringLiteral("xxxxxxxx y");
    QTest::newRow("empty") << QByteArray() << QString();

    // The header groups, info and generator vanish, \endash becomes an en dash, and the closing
    // \par leaves a trailing newline.
    QTest::newRow("word processor document")
        << QByteArray(kWordProcessorDocument)
        << QStringLiteral("Songlift\nCopies songs back \u2013 with their names.\n");
  }

  void plainText() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(rtfToPlainText(rtf), text);
  }

  // The files that ship beside the program read as text with nothing of the markup left over.
  void shippedFiles_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("read-me") << QStringLiteral("ReadMe.rtf") << QStringLiteral("Songlift");
    QTest::newRow("licence") << QStringLiteral("License.rtf") << QStringLiteral("MIT License");
  }

  void shippedFiles() {
    QFETCH(QString, fileName);
    QFETCH(QString, firstLine);
    // SONGLIFT_SOURCE_DIR is joined to the literal at compile time, so the files are read from the
    // source tree.
    QFile file(QStringLiteral(SONGLIFT_SOURCE_DIR "/resources/shipped/") + fileName);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray rtf = file.readAll();
    QVERIFY(rtf.startsWith("{\\rtf1"));
    const QString text = rtfToPlainText(rtf);
    // Only the first line is compared with the table; the rest is judged by the markup and
    // line-count checks below.
    QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), firstLine);
    for (const QChar markup : {QLatin1Char('\\'), QLatin1Char('{'), QLatin1Char('}')})
      QVERIFY2(!text.contains(markup), qPrintable(text));
    // More than five newlines shows the paragraphs came through instead of collapsing into one
    // line.
    QVERIFY(text.count(QLatin1Char('\n')) > 5);
  }
};

QTEST_GUILESS_MAIN(TestRtfText)
#include "tst_rtftext.moc"
