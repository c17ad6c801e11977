// tarnwick: the review desktop. Opens a review document, from disk or at
// an address, in a main window with the review's toolbars, status bar and
// view, and keeps the window's place and the bars' arrangement from one
// run to the next.
//
//   tarnwick [FILE-OR-URL]
#include "LcTwApp.h"
#include "TkDesktopProgram.h"

int main(int argc, char **argv)
{
    // The layer's message boxes bear the program's name, as its own do.
    TkDesktopProgram program(argc, argv, "Tarnwick");
    return program.Run<LcTwApp>();
}
