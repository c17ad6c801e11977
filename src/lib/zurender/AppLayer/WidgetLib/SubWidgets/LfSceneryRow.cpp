/*
 * Works out the three places of a scenery row and builds its caption and value box. The makers use
 * a fixed 40 x 16 geometry and do not consult the places, and both draw ids from the counter the
 * caller passes.
 */
#include "SubWidgets/LfSceneryRow.h"

#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LfArgControl.h"
#include "Utils/LfDialogFont.h"

#include <QFont>

LtSceneryRowPlaces LfSceneryRowPlaces(QWidget *window, const void *font, int width)
{
    LcSize text;
    LfGetTextExtent(window, static_cast<const QFont *>(font), "SOME TEXT", &text);
    const int h = static_cast<int>(1.5 * text.cy);
    // A width is the difference of two truncated edges, not a truncated 0.3 W: at width 105 the
    // caption runs from 2 to 34, so it is 32 wide, where 0.3 W would truncate to 31.
    const auto at = [width](double f) { return static_cast<int>(f * width); };
    return {h, QRect(at(0.025), 0, at(0.325) - at(0.025), h), QRect(at(0.35), 0, at(0.65) - at(0.35), h),
            QRect(at(0.675), 0, at(0.975) - at(0.675), h)};
}

LcStatic *LfMakeSceneryRowCaption(QWidget *row, const QFont *font, unsigned *nextChildId)
{
    auto *caption = new LcStatic(font, row);
    caption->SetCaption(row->windowTitle().left(31));
    caption->setGeometry(0, 0, 40, 16);
    LfArgNameChild(caption, nextChildId);
    caption->show();
    return caption;
}

LcEdit *LfMakeSceneryRowBox(QWidget *row, double minimum, double maximum, double value, const QFont *font,
                            int left, unsigned *nextChildId)
{
    auto *box = new LcEdit(1, row);
    box->SetValueType(3);
    box->SetMinMax(minimum, maximum);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->SetValue(value);
    if (font)
        box->setFont(*font);
    box->setGeometry(left, 0, 40, 16);
    LfArgNameChild(box, nextChildId);
    box->show();
    return box;
}
