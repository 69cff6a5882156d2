/*
 * Maps each display state to the control effects the window applies, and stores and announces each
 * new state.
 */
#include "browser/displaystate.h"

DisplayStateEffects displayStateEffects(DisplayState state) {
  DisplayStateEffects e;
  switch (state) {
    case DisplayState::Ready:
      e.scanEnabled = true;
      e.copyEnabled = true;
      e.browserEnabled = true;
      e.songGridVisible = true;
      e.pleaseWaitVisible = false;
      e.progressVisible = false;
      break;
    case DisplayState::Busy:
      e.scanEnabled = false;
      e.copyEnabled = false;
      e.browserEnabled = false;
      e.songGridVisible = false;
      e.pleaseWaitVisible = true;
      e.progressVisible = true;
      break;
    case DisplayState::Copying:
      e.scanEnabled = false;
      // Unlike Busy, Copying leaves the Copy button and the grid's visibility as they are and
      // hides the please-wait text.
      e.copyEnabled.reset();
      e.browserEnabled = false;
      e.songGridVisible.reset();
      e.pleaseWaitVisible = false;
      e.progressVisible = true;
      break;
  }
  return e;
}

void DisplayStateControl::SetDisplayState(DisplayState state) {
  // The state is stored before the signal, so slots that read state() see the new one.
  state_ = state;
  emit displayStateChanged(state, displayStateEffects(state));
}
