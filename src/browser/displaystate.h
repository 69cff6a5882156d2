#pragma once
// The three display states around long runs, and what each does to the browser's controls. The
// window listens to displayStateChanged, applies the effects, lays itself out again and lets the
// change be painted before the run goes on.

#include <QObject>
#include <optional>

enum class DisplayState { Ready, Busy, Copying };

struct DisplayStateEffects {
  bool scanEnabled = true;
  // Empty: leave as it is (the copy run turns the Copy button into its cancel button).
  std::optional<bool> copyEnabled;
  // The source list, the song grid, the three browse lists and the search controls (field, its
  // clear button, the "Search in" label and the six switches).
  bool browserEnabled = true;
  // Empty: leave as it is.
  std::optional<bool> songGridVisible;
  bool pleaseWaitVisible = false;
  bool progressVisible = false;
};

DisplayStateEffects displayStateEffects(DisplayState state);

class DisplayStateControl : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  DisplayState state() const { return state_; }
  // Announces the state even when it is the current one, so the window is laid out and painted
  // anew at the start of every step.
  void SetDisplayState(DisplayState state);

 signals:
  void displayStateChanged(DisplayState state, const DisplayStateEffects& effects);

 private:
  DisplayState state_ = DisplayState::Ready;
};
