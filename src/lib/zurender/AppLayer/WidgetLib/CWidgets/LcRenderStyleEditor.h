#pragma once
// LcRenderStyleEditor: the dialog behind widget type 91: a render style's
// shader arguments and three of its flags (bits 0x1, 0x8 and 0x10 of
// variable 0x1108005).
#include "CWidgets/LcFlagShaderEditor.h"

class LcRenderStyleEditor : public LcFlagShaderEditor
{
public:
    static constexpr unsigned kTemplate = 657, kFlagsVariable = 0x1108005;
    explicit LcRenderStyleEditor(QWidget *parent = nullptr);
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);
};
