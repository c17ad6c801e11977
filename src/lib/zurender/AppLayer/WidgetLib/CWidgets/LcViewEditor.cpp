/*
 * Gives a widget base type 14 and opens a flag shader editor, set up for view configurations, on
 * it through the base class's Create.
 */
#include "CWidgets/LcViewEditor.h"

#include "Api/LcWidget.h"

#include <new>

LcViewEditor::LcViewEditor(QWidget *parent)
    : LcFlagShaderEditor(Design{kTemplate, 23, kFlagsVariable, 0, {{50000, 0x1, 8726}}, true, false, true},
                         parent)
{}

long LcViewEditor::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                   unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    // Running out of memory becomes a status, like the null widget above.
    LcViewEditor *editor = nullptr;
    try {
        editor = new LcViewEditor;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    return LcFlagShaderEditor::Create(editor, widget, parent, title);
}
