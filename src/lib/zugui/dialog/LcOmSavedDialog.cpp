// Fixed-size dialogs with a remembered place.

#include "dialog/LcOmSavedDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "registry/LcUSysRegistry.h"

namespace
{
// Reads a dialog's corner from the settings on its first showing, follows it through each move and
// writes it back on destruction. Size is never stored. With an empty section name nothing is read
// or written.
constexpr int kPlacementMode = 11;
}

LcOmSavedDialog::LcOmSavedDialog(const char *section, int templateId, QWidget *parent)
    : QDialog(parent), m_section(section ? section : ""), m_templateId(templateId)
{}

// A dialog that was never shown writes nothing, so the stored corner survives. Both coordinates go
// into one batch and are committed together.
LcOmSavedDialog::~LcOmSavedDialog()
{
    if (!m_created || m_section.empty())
        return;
    LcUSysRegistry::WriteBatch batch;
    batch.SetInt32(m_section.c_str(), "Top", m_rect.top());
    batch.SetInt32(m_section.c_str(), "Left", m_rect.left());
    batch.Commit(kPlacementMode);
}

// Pulls the far edges in first, then limits to zero: left 1800 with width 300 on a screen 1920
// wide becomes 1620. A window larger than the screen would get a negative corner, so it starts at
// 0.
QPoint LcOmSavedDialog::KeepOnScreen(const QPoint &stored, const QSize &size, const QSize &screen)
{
    int top = stored.y(), left = stored.x();
    if (top + size.height() > screen.height())
        top = screen.height() - size.height();
    if (left + size.width() > screen.width())
        left = screen.width() - size.width();
    return QPoint(std::max(left, 0), std::max(top, 0));
}

void LcOmSavedDialog::setVisible(bool visible)
{
    if (visible && !m_created) {
        // Later showings skip this block, so a dialog hidden and shown again is not moved back to
        // the stored corner.
        m_created = 1;
        if (!m_section.empty()) {
            QPoint present = geometry().topLeft();
            QPoint stored(LcUSysRegistry::GetInt32(m_section.c_str(), "Left", present.x(), kPlacementMode),
                          LcUSysRegistry::GetInt32(m_section.c_str(), "Top", present.y(), kPlacementMode));
            const QScreen *screen = QGuiApplication::primaryScreen();
            QSize screenSize = screen ? screen->geometry().size() : QSize(1280, 1024);
            move(KeepOnScreen(stored, size(), screenSize));
        }
        m_rect = geometry();
        raise();
    }
    QDialog::setVisible(visible);
}

void LcOmSavedDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    m_rect = geometry();
}
