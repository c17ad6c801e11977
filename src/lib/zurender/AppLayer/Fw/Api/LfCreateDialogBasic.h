#pragma once
// LfCreateDialogBasic: the creator of the built-in dialog type. A modal
// dialog (style without 0x10) gets a window that waits for SetActive; a
// modeless one gets its window at once, shown and active.
class LcDialogWindow;

// 0, or 0x40000002 without a dialog handle.
long LfCreateDialogBasic(LcDialogWindow *dialog, void *parent, const char *title, unsigned styleLow,
                         unsigned styleHigh);
