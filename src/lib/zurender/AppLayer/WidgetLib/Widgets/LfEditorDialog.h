#pragma once
// What the library's editor dialogs (widget kind 14) share: their create
// routine, the render cancel that comes before every change they write,
// and the application's metrics they lay out by.
#include "Api/LcApplication.h"
#include "Api/LcWidget.h"

#include <QString>
#include <QWidget>
#include <new>

// Cancels any background render.
inline void LfEditorCancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}

// The application's metric index, 0 without an application.
inline int LfEditorMetric(unsigned index)
{
    LcApplication *app = LfApp();
    return app ? app->GetMetrics(index) : 0;
}

// The create routine of an editor dialog: 0x40000002 for no widget or a
// dialog that cannot be made in parent, 0x40000006 when memory runs out.
// The widget holds the window before the dialog initialises, so that the
// dialog finds its widget's hooks.
template <class Dialog>
long LfCreateEditorDialog(LcWidget *widget, void *parent, const char *title)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    Dialog *dialog = nullptr;
    try {
        dialog = new Dialog;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!dialog->Create(Dialog::kTemplate, static_cast<QWidget *>(parent))) {
        delete dialog;
        return 0x40000002;
    }
    dialog->setWindowTitle(QString::fromUtf8(title ? title : ""));
    widget->SetWindow(dialog);
    dialog->Init();
    return 0;
}
