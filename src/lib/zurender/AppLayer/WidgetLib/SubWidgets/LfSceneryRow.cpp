#include "SubWidgets/LfSceneryRow.h"

#include "Utils/LfDialogFont.h"

#include <QFont>

LtSceneryRowPlaces LfSceneryRowPlaces(QWidget *window, const void *font, int width)
{
    LcSize text;
    LfGetTextExtent(window, static_cast<const QFont *>(font), "SOME TEXT", &text);
    const int h = static_cast<int>(1.5 * text.cy);
    const auto at = [width](double f) { return static_cast<int>(f * width); };
    return {h, QRect(at(0.025), 0, at(0.325) - at(0.025), h), QRect(at(0.35), 0, at(0.65) - at(0.35), h),
            QRect(at(0.675), 0, at(0.975) - at(0.675), h)};
}
