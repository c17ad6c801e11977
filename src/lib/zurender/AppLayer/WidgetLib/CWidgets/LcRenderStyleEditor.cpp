/*
 * Configures the shared flag-and-shader dialog for render styles: the constructor hands the base
 * class a table in which, for instance, control 50003 stands for bit 0x10, and the base class runs
 * the dialog from it.
 */
#include "CWidgets/LcRenderStyleEditor.h"

#include "Api/LcWidget.h"

#include <new>

LcRenderStyleEditor::LcRenderStyleEditor(QWidget *parent)
    : LcFlagShaderEditor(Design{kTemplate,
                                17,
                                kFlagsVariable,
                                8703,
                                {{50001, 0x1, 8704}, {50003, 0x10, 8706}, {50002, 0x8, 8705}},
                                true,
                                true,
                                false},
                         parent)
{}

// A null widget or failed allocation is answered here; otherwise the base class's Create supplies
// the result.
long LcRenderStyleEditor::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                          unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcRenderStyleEditor *editor = nullptr;
    try {
        editor = new LcRenderStyleEditor;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    return LcFlagShaderEditor::Create(editor, widget, parent, title);
}
