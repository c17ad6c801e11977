#pragma once
// LcViewEditor: the dialog behind widget type 96: a view configuration's
// shader arguments and bit 0x1 of its variable 0x170C001.
#include "CWidgets/LcFlagShaderEditor.h"

class LcViewEditor : public LcFlagShaderEditor
{
public:
    static constexpr unsigned kTemplate = 659, kFlagsVariable = 0x170C001;
    explicit LcViewEditor(QWidget *parent = nullptr);
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);
};
