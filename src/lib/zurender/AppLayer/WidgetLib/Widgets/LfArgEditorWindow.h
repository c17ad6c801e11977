#pragma once
// What the argument editors' windows do alike: the create routine of
// their widget types (a framework window named "shader arg editor" inside
// the parent, optionally a drop target for shaders and materials), and the
// font handed on to every row.
#include "Api/LcWidget.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QFont>
#include <QWidget>
#include <new>

// Makes the editor window of type T for widget: 0, 0x40000002 without a
// widget, 0x40000006 without memory.
template <class T>
long LfCreateArgEditorWindow(LcWidget *widget, void *parent, bool dropTarget)
{
    if (!widget)
        return 0x40000002;
    constexpr unsigned short kCWndType = 11;
    widget->SetBaseType(kCWndType);
    T *editor = nullptr;
    try {
        editor = new T(static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    editor->setWindowTitle(QStringLiteral("shader arg editor"));
    if (dropTarget) {
        // Shaders (kit type 4) and materials (3).
        const LtNat32 kinds[2] = {4, 3};
        editor->RegenerateDragDropParent(
            LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 2, kinds));
    }
    editor->show();
    widget->SetWindow(editor);
    widget->SetStyle(widget->GetStyle() | 0x20000);
    return 0;
}

// Gives font (a QFont, or null to keep the fonts) to every child window.
inline void LfArgEditorFontToChildren(QWidget *editor, void *font)
{
    if (!font)
        return;
    for (QObject *child : editor->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            w->setFont(*static_cast<const QFont *>(font));
}
