#include "Misc/LcStaticPopup.h"

#include <QMetaObject>
#include <QMouseEvent>

LcStaticPopup::LcStaticPopup(const QFont *font, QWidget *parent) : LcStatic(font, parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void LcStaticPopup::Show(LcStatic *owner, int width, const QRect &place)
{
    m_owner = owner;
    if (!owner)
        return;
    setGeometry(place.left(), place.top(), width, place.height());
    show();
    raise();
    grabMouse();
}

void LcStaticPopup::mouseMoveEvent(QMouseEvent *event)
{
    // The pop-up itself shows no further pop-up.
    if (m_owner && !rect().contains(event->position().toPoint())) {
        releaseMouse();
        // The owner closes it once this event is done with it.
        QPointer<LcStatic> owner = m_owner;
        QMetaObject::invokeMethod(
            owner.data(),
            [owner] {
                if (owner)
                    owner->ClosePopup();
            },
            Qt::QueuedConnection);
    }
}

void LcStaticPopup::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (m_owner)
        m_owner->window()->setFocus();
}
