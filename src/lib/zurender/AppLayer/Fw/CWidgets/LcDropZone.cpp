// The drop zone: a transparent entity drop target that passes input on.
#include "CWidgets/LcDropZone.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Widgets/LcWidgetDropZone.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <memory>

namespace
{
// The kit's predefined mask of every kind of entity.
_LtEntityMask *const kAllKinds = reinterpret_cast<_LtEntityMask *>(5);
} // namespace

// The filter starts at the predefined mask, so a first SetEntityFilter with that same mask finds
// it current and rebuilds nothing.
LcDropZone::LcDropZone(QWidget *parent) : LcCWnd(parent), m_filter(kAllKinds)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    LFM_ModifyStyle(0, kAcceptDragDrop);
    SetExtraDropFlags(kZoneDropFlag);
}

void LcDropZone::SetDropWindow(void *window)
{
    // The pointer must have been a QWidget pointer when it became void, since this cast adjusts
    // nothing. The QPointer turns null once that window is destroyed, and Forward then swallows
    // input instead of reaching a dead window.
    m_dropWindow = static_cast<QWidget *>(window);
}

unsigned LcDropZone::SetEntityFilter(_LtEntityMask *mask)
{
    // Masks are compared by address, so handing in the current one again costs no rebuild, and one
    // whose contents changed in place counts as the same.
    if (mask == m_filter)
        return 0;
    m_filter = mask;
    ++m_rebuilds;
    return RegenerateDragDropParent(mask);
}

void LcDropZone::InitialiseToolTipText(const char *text)
{
    setToolTip(QString::fromUtf8(text ? text : ""));
}

void LcDropZone::UpdateToolTipText(const char *text)
{
    setToolTip(QString::fromUtf8(text ? text : ""));
}

LcWidgetDropZone *LcDropZone::DZHandler()
{
    // Looked up on first use, because the zone exists before CreateForWidget binds it to its
    // widget. A failed lookup is not kept, so the next call tries again; a found handler is kept
    // from then on.
    if (!m_handler)
        if (LcApplication *app = LfApp())
            m_handler = dynamic_cast<LcWidgetDropZone *>(app->WidgetFromWinObject(this));
    return m_handler;
}

unsigned LcDropZone::LFM_ModifyControl(unsigned id, void *value, int children)
{
    switch (id) {
    case kFilterControl:
        SetEntityFilter(static_cast<_LtEntityMask *>(value));
        return 0;
    case kEffectsControl:
        m_acceptedEffects = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
        return 0;
    case kDropWindowControl:
        SetDropWindow(value);
        return 0;
    default:
        return LcCWnd::LFM_ModifyControl(id, value, children);
    }
}

_LtEntity *LcDropZone::ODTDragEnter(const QPoint &point)
{
    // The handler's answer takes the place of the base's, and the base runs just when there is no
    // handler. The other drag methods below choose the same way.
    LcWidgetDropZone *handler = DZHandler();
    return handler ? handler->DZHDragEnter(point) : LcCWnd::ODTDragEnter(point);
}

unsigned LcDropZone::ODTDragLeave()
{
    LcWidgetDropZone *handler = DZHandler();
    return handler ? handler->DZHDragLeave() : LcCWnd::ODTDragLeave();
}

unsigned LcDropZone::ODTDragDrop()
{
    LcWidgetDropZone *handler = DZHandler();
    return handler ? handler->DZHDragDrop() : LcCWnd::ODTDragDrop();
}

_LtEntity *LcDropZone::ODTInDragDrop(const QPoint &point)
{
    LcWidgetDropZone *handler = DZHandler();
    return handler ? handler->DZHInDragDrop(point) : LcCWnd::ODTInDragDrop(point);
}

unsigned LcDropZone::ODTAddLcObjects(_LtEntity *target, _LtEntity *entity, unsigned flags)
{
    LcWidgetDropZone *handler = DZHandler();
    return handler ? handler->DZHDropEntity(target, entity, flags)
                   : LcCWnd::ODTAddLcObjects(target, entity, flags);
}

unsigned LcDropZone::ODTDragEnterOverride(const QPoint &point, unsigned *effect, int sameProcess)
{
    // Without a handler this goes straight to LcOLEDT, not to LcCWnd as the plain drag methods
    // above do.
    LcWidgetDropZone *handler = DZHandler();
    return handler ? handler->DZHDragEnterOverride(point, effect, sameProcess)
                   : LcOLEDT::ODTDragEnterOverride(point, effect, sameProcess);
}

unsigned LcDropZone::ODTInDragDropOverride(const QPoint &point, unsigned *effect, int sameProcess)
{
    LcWidgetDropZone *handler = DZHandler();
    return handler ? handler->DZHInDragDropOverride(point, effect, sameProcess)
                   : LcOLEDT::ODTInDragDropOverride(point, effect, sameProcess);
}

unsigned LcDropZone::ODTOverrideStandardDrop(_LtEntity *target, _LtEntity *source, _LtEntity *dropped,
                                             unsigned flags, int sameProcess)
{
    LcWidgetDropZone *handler = DZHandler();
    return handler ? handler->DZHOverrideStandardDrop(target, source, dropped, flags, sameProcess)
                   : LcOLEDT::ODTOverrideStandardDrop(target, source, dropped, flags, sameProcess);
}

bool LcDropZone::Forward(QEvent *event)
{
    QWidget *to = m_dropWindow.data();
    // True here means dealt with, not delivered: without a drop window the input ends at the zone.
    if (!to)
        return true;
    std::unique_ptr<QEvent> copy;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The zone's own coordinates would be wrong in the drop window, so the place is worked out
        // again from the global one: with that window's top left at global (100, 50), a press at
        // (130, 90) arrives as (30, 40).
        const QPointF local = to->mapFromGlobal(mouse->globalPosition());
        copy = std::make_unique<QMouseEvent>(mouse->type(), local, mouse->globalPosition(), mouse->button(),
                                             mouse->buttons(), mouse->modifiers());
        break;
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPointF local = to->mapFromGlobal(wheel->globalPosition());
        copy = std::make_unique<QWheelEvent>(local, wheel->globalPosition(), wheel->pixelDelta(),
                                             wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                                             wheel->phase(), wheel->inverted());
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key has no place to convert; its repeat flag and count go along, so a held key still
        // reads as repeats in the drop window.
        copy = std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text(),
                                           key->isAutoRepeat(), static_cast<ushort>(key->count()));
        break;
    }
    default:
        return false;
    }
    // sendEvent delivers at once and takes no ownership, so the copy can be freed on return;
    // postEvent would need an event it can keep and delete itself.
    QApplication::sendEvent(to, copy.get());
    return true;
}

bool LcDropZone::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Swallowed without a drop window; passed on with one.
        Forward(e);
        // Accepted whatever the drop window did with its copy, so Qt does not offer the same input
        // to the zone's parent a second time.
        e->accept();
        return true;
    default:
        return LcCWnd::event(e);
    }
}

void LcDropZone::paintEvent(QPaintEvent *)
{
    // Transparent: the window below shows through.
}

long LcDropZone::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                 unsigned)
{
    if (!widget)
        return 0x40000002;
    // A drop zone is a framework CWnd underneath.
    constexpr unsigned short kCWndType = 11;
    widget->SetBaseType(kCWndType);
    auto *zone = new LcDropZone(static_cast<QWidget *>(parent));
    zone->setWindowTitle(QString::fromUtf8(title ? title : ""));
    zone->InitialiseToolTipText(widget->GetToolTipText());
    zone->show();
    // The binding comes after show, so a drag method called before it may find no handler and take
    // the base's path.
    widget->SetWindow(zone);
    return 0;
}
