/*
 * Makes a view through the caller's factory and hands it to the widget only once it has
 * initialised, so a failed create never leaves the widget holding a deleted view.
 */
#include "Widgets/LfInterPlaceCreate.h"

#include "Api/LcWidget.h"
#include "Widgets/LcInterPlaceView.h"

#include <new>

long LfInterPlaceCreate(LcWidget *widget, LcInterPlaceView *(*make)(QWidget *parent), void *parent,
                        const char *title)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(11);
    auto *window = static_cast<QWidget *>(parent);
    if (!window)
        return 0x40000002;
    LcInterPlaceView *view = nullptr;
    try {
        view = make(window);
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!view)
        return 0x40000006;
    // The widget does not hold the view yet, so it is deleted here.
    if (view->Initialise() != 0) {
        delete view;
        return 0x40000002;
    }
    view->setWindowTitle(QString::fromUtf8(title ? title : ""));
    view->show();
    widget->SetWindow(view);
    return 0;
}
