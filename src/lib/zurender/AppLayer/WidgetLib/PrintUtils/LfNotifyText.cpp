/*
 * Fetches catalogue strings for Qt and stores a control's number as its object name, which
 * LfSetControlId writes and LfControl searches for.
 */
#include "PrintUtils/LfNotifyText.h"

#include "Utils/LfTexts.h"

#include <QWidget>
#include <string>

QString LfNotifyText(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return QString::fromStdString(text);
}

void LfSetControlId(QWidget *widget, unsigned id)
{
    if (widget)
        widget->setObjectName(QString::number(id));
}

QWidget *LfControl(QWidget *window, unsigned id)
{
    return window ? window->findChild<QWidget *>(QString::number(id)) : nullptr;
}
