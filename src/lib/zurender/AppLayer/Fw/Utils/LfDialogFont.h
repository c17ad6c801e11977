#pragma once
// Fonts on dialogs: giving a dialog (and its children) the framework's
// font, measuring text, and stretching a dialog's children when a control
// is lower than its text in the font.
#include "Api/LcSize.h"

class QFont;
class QWidget;

// 0x20000012 for no dialog, or no font given and none set on the
// application; else 0. The children get it too when allChildren's low
// byte is set.
unsigned LfSetDialogFont(QWidget *dialog, const QFont *font, int allChildren);
// The size of text in window with font (or the window's own); size (0, 0)
// and 0x40000002 without a window.
unsigned LfGetTextExtent(QWidget *window, const QFont *font, const char *text, LcSize *size);
// Each child keeps its left and width; its top and bottom are multiplied
// by factor and truncated.
unsigned LfScaleChildrenVertically(QWidget *window, double factor);
// When control is lower than its text's height h in the font, stretches
// every child of window by (h + 8) / control height. 0x40000002 without a
// window or control.
unsigned LfFitDialogToFont(QWidget *window, QWidget *control, const QFont *font);
