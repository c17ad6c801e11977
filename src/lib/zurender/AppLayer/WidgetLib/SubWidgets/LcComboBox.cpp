#include "SubWidgets/LcComboBox.h"

#include "limemman.h"

#include <QAbstractItemView>
#include <new>

LcComboBox::LcComboBox(int fitHeight, QWidget *parent) : QComboBox(parent), m_fitHeight(fitHeight) {}

void LcComboBox::FitList()
{
    if (!m_fitHeight || m_busy)
        return;
    m_busy = true;
    // The list's own part is what the four heights leave below the box.
    view()->setMinimumHeight(3 * height());
    view()->setMaximumHeight(3 * height());
    m_busy = false;
}

void LcComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    FitList();
}

void LcComboBox::showPopup()
{
    FitList();
    QComboBox::showPopup();
}
