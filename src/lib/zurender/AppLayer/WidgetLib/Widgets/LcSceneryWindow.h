#pragma once
// LcSceneryWindow: what the windows that edit one kit scenery's values
// share. It keeps the scenery, its kind and three of its values; follows
// the scenery when it is exchanged for another scenery, forgets it when it
// is removed (the rows then keep what they show and write nothing), and
// shows it again when its values change.
#include "CWidgets/LcCWnd.h"
#include "lisystem.h"

class LcSceneryWindow : public LcCWnd
{
public:
    ~LcSceneryWindow() override;

    _LtEntity *Scenery() const { return m_scenery; }
    LtNat32 Kind() const { return m_kind; }
    const double *Values() const { return m_values; }

    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;

protected:
    // The three values start at start until a scenery is taken.
    LcSceneryWindow(QWidget *parent, double start);

    // Takes the scenery: reads its kind and values, shows them (redrawing
    // the window with redraw) and writes the values back.
    virtual void TakeScenery(_LtEntity *scenery, bool redraw) = 0;

    _LtEntity *m_scenery = nullptr;
    LtNat32 m_kind = 0;
    double m_values[3];
};
