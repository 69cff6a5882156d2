#pragma once
// Which music library the program hands its copies to. The texts follow it (a text that names the
// library names the one in use), and so does the eject question before an import, which only a
// library that can update an iPod needs.

enum class LibraryBackend {
  // iTunes, reached through its automation interface: it may update (and wipe) an iPod that is set
  // to update automatically as soon as it starts.
  iTunes,
  // The program's own library in the user's music folder: it never touches an iPod.
  LocalLibrary,
};

// The library this build uses: the local library (an iTunes backend would join it on Windows).
inline constexpr LibraryBackend kBuildLibraryBackend = LibraryBackend::LocalLibrary;
