/*
 * Makes the bar through MakeBar and sets it dynamic on success.
 */
#include "Managers/LcToolBarPrivateMgr.h"

LcBar *LcToolBarPrivateMgr::NewToolBar(int id)
{
    LcBar *bar = MakeBar(id);
    if (bar)
        bar->SetDynamic(1);
    return bar;
}
