// amberly: the free viewer. Opens review documents and addresses in a
// window of its own and lets the user navigate them, apply saved views and
// play animations; other programs drive it over the session bus.
//
//   amberly [FILE-OR-URL]      open a document (none: an empty window)
//   amberly -RegServer         record the automation document's class
//   amberly -UnregServer       remove it
//   amberly -Automation        start hidden, for a program on the bus
#include "LcAmApp.h"
#include "TkDesktopProgram.h"

int main(int argc, char **argv)
{
    TkDesktopProgram program(argc, argv);
    return program.Run<LcAmApp>();
}
