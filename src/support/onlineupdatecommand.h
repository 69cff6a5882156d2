#pragma once
// The help page's "Online Update" command around the wizard: the connection check before it and
// the tidying after it.

#include <QString>
#include <functional>

class Catalogue;
class Prompter;

// Whether the machine has a network connection that can lead to the Internet: a network interface
// other than loopback that is up, running and has an address.
bool hasInternetConnection();

// With a connection, runs the wizard; without one, shows the error box "No Internet connection
// found..." with the caption "Songlift Online Update".
void runOnlineUpdate(const Catalogue& catalogue, Prompter& prompter, const std::function<bool()>& connectionAvailable,
                     const std::function<void()>& runWizard);

// When the update's work has ended: an update log left in the program folder is deleted; a
// failure to delete it is of no concern.
void WebUpdate1ThreadUpdateDone(const QString& programFolder);
