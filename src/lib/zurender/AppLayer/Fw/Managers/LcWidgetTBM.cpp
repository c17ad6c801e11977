/*
 * Makes the bar through MakeBar, passing null on when loading fails.
 */
#include "Managers/LcWidgetTBM.h"

LcBar *LcWidgetTBM::NewToolBar(int id)
{
    LcBar *bar = MakeBar(id);
    if (bar)
        bar->SetDynamic(1);
    return bar;
}
