#pragma once
// Ctrl+C (SIGINT) and SIGTERM as a cancel of the run in progress: while an Interruption lives, the
// signals only note themselves, and the run sees them at its next point of letting messages
// through (InterruptibleRunView), finishes or removes the file it is copying and ends as a
// cancelled run does, with its results. A second signal ends the program at once, as it would
// without this.

#include "core/runview.h"

class Interruption {
 public:
  Interruption();
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // The signal that arrived, 0 while none did.
  static int signal();
  // The exit code of a program ended by it: 128 + the signal's number (130 for SIGINT, 143 for
  // SIGTERM), as a shell reports a program the signal killed.
  static int exitCode();
};

// A run view without a window whose message pump reports an interruption as the request to quit.
class InterruptibleRunView : public RunView {
 public:
  bool pumpMessages() override { return Interruption::signal() != 0; }
};
