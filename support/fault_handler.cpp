#include "support/fault_handler.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "support/error_state.h"

namespace orvane {
namespace {

sem_t faultSignalled;

// Only async-signal-safe calls here: wake the reporter, then hold the faulting thread, since
// returning would run the faulting instruction again.
void OnArithmeticFault(int) {
  sem_post(&faultSignalled);
  for (;;) pause();
}

// Shows the box from an ordinary thread, where allocation and locks are allowed.
void ReportFaults() {
  while (sem_wait(&faultSignalled) != 0 && errno == EINTR) {
  }
  RaiseError(11);
}

}  // namespace

void InstallArithmeticFaultHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    sem_init(&faultSignalled, 0, 0);
    // The reporter blocks every signal so that none of them is handled on it.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread(ReportFaults).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    struct sigaction action {};
    action.sa_handler = OnArithmeticFault;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
  });
}

}  // namespace orvane
