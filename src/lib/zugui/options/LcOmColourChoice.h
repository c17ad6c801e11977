#pragma once
// LcOmColourChoice: the colour buttons of the options pages. The colour
// dialog opens on a colour of components 0 to 1 (each shown as its value
// × 255, truncated) and a chosen colour comes back as its 8-bit components
// divided by 255. Tests answer in place of the dialog (SetScript).

#include <QColor>
#include <functional>

class QWidget;

class LcOmColourChoice
{
public:
    // Gets the colour the dialog opens on; answers the chosen one, or an
    // invalid colour for Cancel.
    using Script = std::function<QColor(const QColor &shown)>;

    // 1 and rgb replaced on a choice, 0 on Cancel (rgb unchanged).
    static int Choose(QWidget *parent, double rgb[3]);
    static void SetScript(Script script);

private:
    LcOmColourChoice() = delete;
};
