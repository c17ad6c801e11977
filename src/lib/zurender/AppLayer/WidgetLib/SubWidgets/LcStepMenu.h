#pragma once
// The step menu of the thumb wheels: the commands 1300 to 1308 of menus 14
// and 17 and the steps they stand for, with the check mark on the current
// step and the trimming of steps a range cannot use.
class QMenu;
class QAction;

// The step of a command of the step menu, or 0 when it is none.
double LfStepOfCommand(int command);
// The command of a step, or 0 when the step has none.
int LfCommandOfStep(double step);
// The action of command in menu (not in its sub-menus), or null.
QAction *LfMenuAction(QMenu *menu, int command);
// Checks the command of step and unchecks the other step commands.
void LfStepMenuCheck(QMenu *menu, double step);
// Removes 1308, 1306, 1307 and 1303 when the maximum is below the step and
// the minimum above its negative.
void LfStepMenuTrimToRange(QMenu *menu, double minimum, double maximum);
// Removes every step command whose step lies outside the sub-range.
void LfStepMenuTrimToSubRange(QMenu *menu, double minimum, double maximum);
