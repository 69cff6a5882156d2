#pragma once
// A Qt time format made only of hours, minutes, seconds, the AM/PM marker and literal text, written
// straight into a string. A load writes tens of thousands of last-played times, nearly every one a
// different second of the day, and Qt's general formatter costs microseconds per call.
//
// The format is taken apart once; a format with anything else (milliseconds, zones, digits outside
// one code unit), or one whose texts differ from QLocale's at a set of probe times, is left to
// QLocale: usable() is then false.

#include <QLocale>
#include <QString>
#include <QTime>
#include <vector>

class NumericTimeFormat {
 public:
  NumericTimeFormat(const QLocale& locale, const QString& format);

  bool usable() const { return usable_; }
  // Appends time's text; only when usable().
  void appendTo(QString& text, QTime time) const;

 private:
  enum class Field { Text, Hour24, Hour12, Minute, Second, AmPm };
  struct Piece {
    Field field = Field::Text;
    bool twoDigits = false;
    QString text;  // literal text of a Text piece
  };
  bool parse(const QString& format);
  void appendNumber(QString& text, int value, bool twoDigits) const;

  std::vector<Piece> pieces_;
  QString am_;
  QString pm_;
  char16_t zero_ = u'0';
  bool usable_ = false;
};
