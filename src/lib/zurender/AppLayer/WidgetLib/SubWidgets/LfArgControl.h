#pragma once
// What every argument control does alike when it makes its row: the label
// (the argument's shader-index text unless a label is given), the child
// ids the editor hands out, the help tool tip on the editor's tool tip
// (only when the editor is a framework window, whose tool tip it is), and
// the live-update switch of the dragging controls.
class QWidget;
class LcStatic;

// The next child id of the editor's counter, as an object name "c<id>".
void LfArgNameChild(QWidget *child, unsigned *nextChildId);
// A new visible label under parent with the text and the font (a QFont,
// or null for the parent's).
LcStatic *LfArgMakeLabel(QWidget *parent, unsigned argument, const char *label, void *font,
                         unsigned *nextChildId);
// Adds tool with the argument's help text to the parent's tool tip when
// the parent is a framework window; false when it is not (no tip then).
bool LfArgAddToolTip(QWidget *parent, QWidget *tool, unsigned argument);
// Places window from fraction from to fraction to of the parent's width
// (edges truncated to pixels) at top with height; nothing without a parent
// or window.
void LfArgPlace(QWidget *window, double from, double to, int top, int height);
// Whether the dragging controls write while the mouse drags: the
// framework's metric 2 (the kit's OpenGL renderer runs).
int LfArgLiveUpdate();
