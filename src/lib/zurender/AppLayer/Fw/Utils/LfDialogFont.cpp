/*
 * Sets fonts on dialogs and measures text with Qt's font metrics. Fitting a dialog combines the
 * helpers here: it reads the control's text, measures it in the font and, if the control is too
 * low, scales the window's direct children.
 */
#include "Utils/LfDialogFont.h"

#include "Api/LcApplication.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace
{
constexpr unsigned kNoArgument = 0x20000012, kFailed = 0x40000002;
// Room above and below a line of text.
constexpr int kTextPadding = 8;

QString ControlText(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    return control->windowTitle();
}
} // namespace

unsigned LfSetDialogFont(QWidget *dialog, const QFont *font, int allChildren)
{
    if (!dialog)
        return kNoArgument;
    if (!font) {
        LcApplication *app = LfApp();
        font = app ? static_cast<const QFont *>(app->GetFont()) : nullptr;
    }
    if (!font)
        return kNoArgument;
    dialog->setFont(*font);
    // Only the low byte counts, so 256 means no. Only direct children are set here.
    if (allChildren & 0xFF)
        for (QWidget *child : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setFont(*font);
    dialog->update();
    return 0;
}

unsigned LfGetTextExtent(QWidget *window, const QFont *font, const char *text, LcSize *size)
{
    // Cleared before the window check, so a failed call still leaves a defined size.
    if (size)
        *size = LcSize(0, 0);
    if (!window)
        return kFailed;
    const QFontMetrics metrics(font ? *font : window->font());
    const QString s = QString::fromUtf8(text ? text : "");
    if (size)
        *size = LcSize(metrics.horizontalAdvance(s), metrics.height());
    return 0;
}

unsigned LfScaleChildrenVertically(QWidget *window, double factor)
{
    if (!window)
        return 0;
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect g = child->geometry();
        // Both edges are scaled, not the height, so children that touch still touch after
        // truncation. With factor 1.5, a child at top 10 and 20 high has its lower edge at 30; it
        // moves to 15 and 45 and becomes 30 high.
        const int top = static_cast<int>(g.top() * factor);
        // QRect::bottom() is top + height - 1, hence the 1 added to get the true edge.
        const int bottom = static_cast<int>((g.bottom() + 1) * factor);
        child->setGeometry(g.left(), top, g.width(), bottom - top);
        child->update();
    }
    return 0;
}

unsigned LfFitDialogToFont(QWidget *window, QWidget *control, const QFont *font)
{
    if (!window || !control)
        return kFailed;
    LcSize extent;
    const QByteArray text = ControlText(control).left(1024).toUtf8();
    LfGetTextExtent(window, font, text.constData(), &extent);
    const int height = control->height();
    // The height test also prevents a division by zero. A control 16 high with text 20 high gives
    // (20 + 8) / 16 = 1.75; the cast keeps the fraction.
    if (height > 0 && height < extent.cy)
        LfScaleChildrenVertically(window, static_cast<double>(extent.cy + kTextPadding) / height);
    return 0;
}
