#pragma once
// The system information report of the error report: a plain text that tells the maker on what the
// program ran (operating system, kernel, processor, memory, Qt, the mounted volumes, the program's
// version).

#include <QString>

struct AppInfo;

struct SystemInformation {
  QString text;
  // False when a part could not be determined; the text then says "unknown" there.
  bool complete = true;
};

// Gathers the report now.
SystemInformation gatherSystemInformation(const AppInfo& info);

// Gathers the report and writes it to path as UTF-8. Returns false when the file could not be
// written or a part of the report could not be determined.
bool writeSystemInformation(const AppInfo& info, const QString& path);
