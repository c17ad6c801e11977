#pragma once
// LfCreateFrameBasic: the creator of the built-in frame type. The frame
// gets a main window of its own, titled, with its managers made and, with
// style bit 0x80000, its status bar shown.
class LcFrameWindow;

// 0; 0x40000002 without a frame handle or when the window's managers
// cannot be made (no window is left then).
long LfCreateFrameBasic(LcFrameWindow *frame, void *parent, const char *title, unsigned styleLow,
                        unsigned styleHigh);
