// The options pages' colour dialog.

#include "options/LcOmColourChoice.h"

#include <QColorDialog>

namespace
{

LcOmColourChoice::Script &TheScript()
{
    static LcOmColourChoice::Script script;
    return script;
}

// A component of 0 to 1 as 0 to 255, truncated; out-of-range values are
// held at the ends.
int Byte(double value)
{
    const double scaled = value * 255.0;
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 255.0 ? 255 : int(scaled);
}

} // namespace

int LcOmColourChoice::Choose(QWidget *parent, double rgb[3])
{
    const QColor shown(Byte(rgb[0]), Byte(rgb[1]), Byte(rgb[2]));
    const QColor chosen = TheScript() ? TheScript()(shown) : QColorDialog::getColor(shown, parent);
    if (!chosen.isValid())
        return 0;
    rgb[0] = chosen.red() / 255.0;
    rgb[1] = chosen.green() / 255.0;
    rgb[2] = chosen.blue() / 255.0;
    return 1;
}

void LcOmColourChoice::SetScript(Script script)
{
    TheScript() = std::move(script);
}
