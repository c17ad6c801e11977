/* A test library whose start-up code installs its own SIGSEGV handler, as a
   careless plug-in might. */

#define _POSIX_C_SOURCE 200809L
#include <signal.h>
#include <string.h>

static void ZuTestSignalHandler(int signal)
{
  (void)signal;
}

__attribute__((constructor)) static void ZuTestSignalStart(void)
{
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = ZuTestSignalHandler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, 0);
}

int ZuTestSignalLoaded(void)
{
  return 1;
}
