#pragma once
// LfVirtualKey: the key numbers the framework's controls report to their
// parents (LFM_UpdateMessage) and compare against: letters and digits are
// their upper-case character codes, the named keys their own numbers
// (Return 13, Escape 27, Page Up 33, Page Down 34, arrows 37-40, Delete 46,
// F1-F12 112-123). A key without a number answers 0.
class QKeyEvent;

int LfVirtualKey(int qtKey);
int LfVirtualKey(const QKeyEvent &event);
