#pragma once
// LcRadiosityRefEditor: the dialog behind widget type 92: a radiosity
// reference's shader arguments (without the shader combo) and bit 0x1 of
// its variable 0x100C00A.
#include "CWidgets/LcFlagShaderEditor.h"

class LcRadiosityRefEditor : public LcFlagShaderEditor
{
public:
    static constexpr unsigned kTemplate = 658, kFlagsVariable = 0x100C00A;
    explicit LcRadiosityRefEditor(QWidget *parent = nullptr);
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);
};
