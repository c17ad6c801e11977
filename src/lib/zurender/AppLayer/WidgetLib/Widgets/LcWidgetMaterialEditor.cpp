/*
 * Ties the material editor to the shared switching editor: creation narrows the widget with
 * dynamic_cast, so one of another class reaches CreateForEditor as null.
 */
#include "Widgets/LcWidgetMaterialEditor.h"

LcWidgetMaterialEditor::LcWidgetMaterialEditor() : LcWidgetSwitchingEditor(kType) {}

LcWidgetMaterialEditor::~LcWidgetMaterialEditor() = default;

long LcWidgetMaterialEditor::CreateForWidget(LcWidget *widget, void *parent, const char *, unsigned styleLow,
                                             unsigned styleHigh, unsigned id)
{
    return CreateForEditor(dynamic_cast<LcWidgetMaterialEditor *>(widget), parent, styleLow, styleHigh, id);
}
