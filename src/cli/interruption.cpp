#include "cli/interruption.h"

#include <signal.h>
#include <atomic>

namespace {

std::atomic<int> arrived{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch lock-free atomics");

struct sigaction previousInt;
struct sigaction previousTerm;

void noteSignal(int number) { arrived.store(number, std::memory_order_relaxed); }

}  // namespace

Interruption::Interruption() {
  arrived.store(0, std::memory_order_relaxed);
  struct sigaction action = {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls carry on; the handler is reset by its first signal, so a second one
  // ends the program the ordinary way.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  ::sigaction(SIGINT, &action, &previousInt);
  ::sigaction(SIGTERM, &action, &previousTerm);
}

Interruption::~Interruption() {
  ::sigaction(SIGINT, &previousInt, nullptr);
  ::sigaction(SIGTERM, &previousTerm, nullptr);
}

int Interruption::signal() { return arrived.load(std::memory_order_relaxed); }

int Interruption::exitCode() { return signal() == 0 ? 0 : 128 + signal(); }
