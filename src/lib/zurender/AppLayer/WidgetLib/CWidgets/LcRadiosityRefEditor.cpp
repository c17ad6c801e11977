/*
 * Adapts the general flag and shader editor to radiosity references: the constructor hands
 * LcFlagShaderEditor a fixed Design, and CreateForWidget allocates the editor and leaves the
 * remaining setup to the base class.
 */
#include "CWidgets/LcRadiosityRefEditor.h"

#include "Api/LcWidget.h"

#include <new>

LcRadiosityRefEditor::LcRadiosityRefEditor(QWidget *parent)
    : LcFlagShaderEditor(Design{kTemplate, 16, kFlagsVariable, 0, {{50001, 0x1, 8708}}, false, true, false},
                         parent)
{}

// Gives 0x40000002 for a null widget, 0x40000006 when memory runs out, and otherwise the base
// Create's result.
long LcRadiosityRefEditor::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                           unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcRadiosityRefEditor *editor = nullptr;
    try {
        editor = new LcRadiosityRefEditor;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    return LcFlagShaderEditor::Create(editor, widget, parent, title);
}
