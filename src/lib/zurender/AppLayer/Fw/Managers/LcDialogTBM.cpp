/*
 * Makes a dialog's tool bars, each marked not dynamic when created.
 */
#include "Managers/LcDialogTBM.h"

LcBar *LcDialogTBM::NewToolBar(int id)
{
    LcBar *bar = MakeBar(id);
    if (bar)
        bar->SetDynamic(0);
    return bar;
}
