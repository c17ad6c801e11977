// TkMemoryShortage: what the window programs say when the process runs out
// of memory or address space (a resource limit) where the layers below
// them would fault or print a line of their own.
//
// The window's OpenGL context is refused before the driver is let to make
// it (LcOmGLWnd), and the program ends saying why, as the command-line
// renderer does. A thread that cannot be started, or a picture the window
// system cannot map, is said in the program's words. And no dialog is built
// while memory is gone: Qt does not survive an allocation that fails while
// it builds one (an exception thrown inside its icon loader unwinds through
// code that frees an object twice), so the caller shows the text elsewhere.
#pragma once

// Under an address-space limit, caps the C library's allocator at a few
// arenas: each thread that allocates would otherwise reserve an arena of
// 64 MB of address space for itself, and a dozen threads leave no room for
// the OpenGL context or the model. Call first thing in main, before any
// thread starts; without a limit it changes nothing.
void TkLimitAllocatorArenas();

// Makes the program's reports of a failed thread or window-system
// allocation: a thread the base library could not start ends the program
// with status 1, as the library's own report would, saying so; Qt's lines
// for a thread or a window picture it could not have are said once each
// and the program goes on. Call once the base library's error handling is
// started; program is the name each line begins with.
void TkInstallMemoryReports(const char *program);

// When the view's OpenGL context was refused for want of memory, prints
// "program: <why>" on standard error and answers true.
bool TkReportViewRefusal(const char *program);

// Whether there is room to build and show a dialog now: the address space
// the process's limit leaves and the memory the system has.
bool TkHasRoomForDialog();
