#pragma once
// LcOmWaitCursor: shows the wait cursor while it lives, when there is a
// screen to show it on (a program without a GUI application shows none).

#include <QCursor>
#include <QGuiApplication>

class LcOmWaitCursor
{
public:
    LcOmWaitCursor() : m_set(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~LcOmWaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    LcOmWaitCursor(const LcOmWaitCursor &) = delete;
    LcOmWaitCursor &operator=(const LcOmWaitCursor &) = delete;

private:
    bool m_set;
};
