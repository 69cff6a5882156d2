#pragma once
// One JSON object per line, written as UTF-8 straight into a byte buffer with its keys in the order
// they are added (QJsonObject would sort them). A dump writes tens of thousands of lines, so no
// line is built as a string of its own first.

#include <QList>
#include <QStringView>
#include <string>

class JsonLine {
 public:
  // Opens an object at the end of out; end() closes it and ends the line.
  explicit JsonLine(std::string& out);
  JsonLine& add(const char* key, QStringView value);
  // A literal, which would otherwise be taken for a bool.
  JsonLine& add(const char* key, const char16_t* value) { return add(key, QStringView(value)); }
  JsonLine& add(const char* key, qint64 value);
  JsonLine& add(const char* key, bool value);
  // An array of numbers.
  JsonLine& add(const char* key, const QList<qint64>& values);
  void end();

  // value as a JSON string: control characters and unpaired surrogates (the database keeps code
  // units as they are) are escaped, so the output stays valid UTF-8.
  static void appendQuoted(std::string& out, QStringView value);
  static void appendNumber(std::string& out, qint64 value);

 private:
  void key(const char* name);
  std::string& out_;
  bool first_ = true;
};
