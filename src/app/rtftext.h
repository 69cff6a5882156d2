#pragma once
// The text of a Rich Text Format document. The read-me and licence files ship as RTF so that any
// word processor can open them; the help page needs their words, line breaks and tabs, and which
// runs are bold or set larger (the headings), not their fonts and colours, so a small reader does
// instead of a rich-text engine.

#include <QByteArray>
#include <QList>
#include <QString>

// A stretch of text in one character format.
struct RtfRun {
  QString text;
  bool bold = false;
  // The font size in half points (\fsN); 0 where the document names none.
  int halfPoints = 0;
  friend bool operator==(const RtfRun&, const RtfRun&) = default;
};

// Reads groups, control words and symbols: \par, \line, \sect, \page and \row end a line; \tab and
// \cell give a tab; \'hh is a byte in the document's code page (\ansicpgN, \pc, \pca, \mac; 1252 when
// none is named); \uN is a UTF-16 code unit followed by \ucN (default 1) fallback characters that are
// skipped; \binN skips N bytes of binary data. Destinations that hold no body text (font, colour and
// style tables, document information, pictures, objects, headers, footers, field instructions and
// every group starting with \*) are left out. Line breaks of the file itself are not text.
QString rtfToPlainText(const QByteArray& rtf);

// The same text as runs: \b and \b0 switch bold, \fsN sets the size, \plain resets both, and a
// group keeps its changes to itself. Neighbouring runs always differ in format.
QList<RtfRun> rtfToRuns(const QByteArray& rtf);
