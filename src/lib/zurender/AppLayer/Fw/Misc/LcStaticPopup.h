#pragma once
// LcStaticPopup: the pop-up of a static too narrow for its caption. It
// draws like a static, lies over its owner with room for the whole
// caption, and asks its owner to close it once the mouse leaves it; a
// click in it gives the focus back to the owner's window.
#include "Misc/LcStatic.h"

#include <QPointer>

class LcStaticPopup : public LcStatic
{
public:
    explicit LcStaticPopup(const QFont *font = nullptr, QWidget *parent = nullptr);

    // Shows the pop-up at place's corner, width wide and as high as place.
    void Show(LcStatic *owner, int width, const QRect &place);
    LcStatic *Owner() const { return m_owner.data(); }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<LcStatic> m_owner;
};
