/*
 * Helpers for building one argument row: they create the label, name children from a shared
 * counter, attach help and place windows by fractions of the parent's width.
 */
#include "SubWidgets/LfArgControl.h"

#include "Api/LcApplication.h"
#include "CWidgets/LcCWnd.h"
#include "CWidgets/LcCWndContainer.h"
#include "Misc/LcStatic.h"
#include "Utils/LfTexts.h"
#include "sn_shidx.h"

#include <QFont>

void LfArgNameChild(QWidget *child, unsigned *nextChildId)
{
    if (!child || !nextChildId)
        return;
    // With the counter at 5 the child becomes "c5" and 6 is left for the next; a null child uses
    // up no id.
    child->setObjectName(QStringLiteral("c%1").arg(*nextChildId));
    ++*nextChildId;
}

LcStatic *LfArgMakeLabel(QWidget *parent, unsigned argument, const char *label, void *font,
                         unsigned *nextChildId)
{
    auto *text = new LcStatic(static_cast<const QFont *>(font), parent);
    // Only a null label falls back to the shader-index text; an empty string gives an empty
    // caption.
    const char *caption = label ? label : LiShaderIndexGetString(argument);
    text->SetCaption(QString::fromUtf8(caption ? caption : ""));
    if (font)
        text->setFont(*static_cast<const QFont *>(font));
    LfArgNameChild(text, nextChildId);
    text->show();
    return text;
}

bool LfArgAddToolTip(QWidget *parent, QWidget *tool, unsigned argument)
{
    LcToolTip *tip = dynamic_cast<LcCWnd *>(parent);
    if (!tip)
        tip = dynamic_cast<LcCWndContainer *>(parent);
    if (!tip || !tool)
        return false;
    return tip->ToolTipAddTool(tool, LfGetShaderHelpString(static_cast<unsigned short>(argument))) == 0;
}

void LfArgPlace(QWidget *window, double from, double to, int top, int height)
{
    if (!window || !window->parentWidget())
        return;
    const double w = window->parentWidget()->rect().width();
    // Taking the width from two truncated edges keeps neighbours flush: at width 101, 0 to 0.5
    // covers 0 to 50 and 0.5 to 1 starts at 50.
    const int left = static_cast<int>(from * w), right = static_cast<int>(to * w);
    window->setGeometry(left, top, right - left, height);
}

int LfArgLiveUpdate()
{
    LcApplication *app = LfApp();
    // Without an application object live update is off.
    return app ? app->GetMetrics(2) : 0;
}
