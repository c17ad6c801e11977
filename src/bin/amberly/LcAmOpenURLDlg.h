// LcAmOpenURLDlg: the viewer's open-address dialog (TkOpenURLDlg) under
// the viewer's title text.
#pragma once

#include "TkOpenURLDlg.h"

class LcAmOpenURLDlg : public TkOpenURLDlg
{
public:
    explicit LcAmOpenURLDlg(QWidget *parent = nullptr);
};
