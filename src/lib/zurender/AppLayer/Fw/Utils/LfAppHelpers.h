#pragma once
// Two helpers of the application side: the hook through which a control
// that shows its own context menu gives the status bar its own prompts,
// and the base window behind a window object.

class LcBaseWnd;

// Fills buffer (size bytes) with the prompt of command id: 0 when it did.
using LtStatusMessageHook = int (*)(int id, char *buffer, int size);

// Installs hook (null removes it): the hook it replaces.
LtStatusMessageHook LfSetStatusMessageHook(LtStatusMessageHook hook);
LtStatusMessageHook LfGetStatusMessageHook();
// The base window of a framework dialog's or frame's window, or of a
// container widget's (base types 12 and 13); null otherwise.
LcBaseWnd *LfGetBaseWnd(void *window);
