/*
 * Ties the lighting editor to the shared switching editor: creation narrows the widget with
 * dynamic_cast, so one of another class reaches CreateForEditor as null.
 */
#include "Widgets/LcWidgetLightingEditor.h"

LcWidgetLightingEditor::LcWidgetLightingEditor() : LcWidgetSwitchingEditor(kType) {}

LcWidgetLightingEditor::~LcWidgetLightingEditor() = default;

long LcWidgetLightingEditor::CreateForWidget(LcWidget *widget, void *parent, const char *, unsigned styleLow,
                                             unsigned styleHigh, unsigned id)
{
    return CreateForEditor(dynamic_cast<LcWidgetLightingEditor *>(widget), parent, styleLow, styleHigh, id);
}
