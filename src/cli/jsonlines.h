#pragma once
// One JSON object per line with its keys in the order they are added (QJsonObject would sort them).

#include <QString>

class JsonLine {
 public:
  JsonLine& add(const char* key, const QString& value);
  JsonLine& add(const char* key, qint64 value);
  JsonLine& add(const char* key, bool value);
  JsonLine& addRaw(const char* key, const QString& json);
  QString text() const { return QLatin1Char('{') + body_ + QLatin1Char('}'); }

  static QString quoted(const QString& value);

 private:
  void key(const char* name);
  QString body_;
};
