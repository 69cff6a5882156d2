#pragma once
// Read access to a binary property list ("bplist00"), the compact form of Apple's property lists:
// objects (integers, strings, arrays, dictionaries, ...) stored one after another, an offset table
// that gives each object's position, and a trailer naming the top object. Containers refer to their
// elements by index into the offset table.
//
// Nothing is read outside the bytes: every object, length and reference is checked against them,
// and a reader that finds one that does not fit gets nothing back and treats the list as damaged.
// Looking at one object costs time independent of its size (strings are compared, not decoded), so
// a caller that visits each container once reads the list in time linear in its bytes.

#include <QByteArrayView>
#include <QLatin1StringView>
#include <optional>

class BinaryPlist {
 public:
  enum class Kind { Other, Integer, AsciiString, Utf16String, Array, Dictionary };

  struct Object {
    Kind kind = Kind::Other;
    quint64 count = 0;  // elements of an array, entries of a dictionary, characters of a string
    qint64 body = 0;    // where its bytes or references start
    qint64 integer = 0;
  };

  // True when bytes start like a binary property list (the reader may still find it damaged).
  static bool isBinaryPlist(QByteArrayView bytes);

  // False when the bytes are not a binary property list whose trailer and offset table fit in them.
  bool open(QByteArrayView bytes);

  quint64 objectCount() const { return objectCount_; }
  quint64 topObject() const { return top_; }
  // The object with that index; nothing when it or its contents lie outside the bytes.
  std::optional<Object> object(quint64 index) const;
  // The index an array's element i (or a dictionary's key i) refers to; a dictionary's value i is
  // element count + i. Nothing when the reference is out of range.
  std::optional<quint64> reference(const Object& container, quint64 i) const;
  // True when the object is a string equal to text (ASCII text only).
  bool stringEquals(const Object& object, QLatin1StringView text) const;

 private:
  quint64 bigEndian(qint64 pos, int width) const;

  QByteArrayView bytes_;
  int offsetSize_ = 0;
  int referenceSize_ = 0;
  quint64 objectCount_ = 0;
  quint64 top_ = 0;
  qint64 offsetTable_ = 0;
};
