/*
 * Ties step commands to step sizes through one table, which the lookups and the edits of a given
 * QMenu share. Trimming deletes actions from that menu, so a step taken out does not come back
 * when the range later widens.
 */
#include "SubWidgets/LcStepMenu.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace
{
struct Step
{
    int command;
    double step;
};
// Sorted by step, not by command: 1304 is 0.1 while 1303 is 1.
constexpr Step kSteps[] = {{1300, 0.0001}, {1301, 0.001}, {1302, 0.01}, {1304, 0.1},
                           {1303, 1},      {1307, 10},    {1306, 100},  {1308, 1000}};
} // namespace

double LfStepOfCommand(int command)
{
    for (const Step &s : kSteps)
        if (s.command == command)
            return s.step;
    return 0;
}

int LfCommandOfStep(double step)
{
    // The match is exact, so it works for steps written with the same literals; 0.05 finds nothing
    // and gives 0.
    for (const Step &s : kSteps)
        if (s.step == step)
            return s.command;
    return 0;
}

QAction *LfMenuAction(QMenu *menu, int command)
{
    if (!menu)
        return nullptr;
    // An action without data is passed over, as its toInt() would read as 0.
    for (QAction *action : menu->actions())
        if (!action->menu() && action->data().isValid() && action->data().toInt() == command)
            return action;
    return nullptr;
}

void LfStepMenuCheck(QMenu *menu, double step)
{
    const int current = LfCommandOfStep(step);
    for (const Step &s : kSteps)
        if (QAction *action = LfMenuAction(menu, s.command)) {
            action->setCheckable(true);
            action->setChecked(s.command == current);
        }
}

void LfStepMenuTrimToRange(QMenu *menu, double minimum, double maximum)
{
    for (int command : {1308, 1306, 1307, 1303}) {
        const double step = LfStepOfCommand(command);
        // With -5 to 5 the steps 1000, 100 and 10 go, and 1 stays because 5 is not below it.
        if (maximum < step && minimum > -step)
            if (QAction *action = LfMenuAction(menu, command)) {
                menu->removeAction(action);
                delete action;
            }
    }
}

void LfStepMenuTrimToSubRange(QMenu *menu, double minimum, double maximum)
{
    // A sub-range of 0.005 to 50 keeps 0.01, 0.1, 1 and 10.
    for (const Step &s : kSteps)
        if (minimum > s.step || maximum < s.step)
            if (QAction *action = LfMenuAction(menu, s.command)) {
                menu->removeAction(action);
                delete action;
            }
}
