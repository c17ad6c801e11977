/*
 * Wraps the framework's refresh in a wait cursor and, when the sheet has a notify object, attaches
 * the progress object for just the length of that call.
 */
#include "panels/ZurenderMfcPreview.h"

#include "notify/ZurenderNotify.h"
#include "panel/ZurenderSheet.h"

#include <QApplication>
#include <QCursor>

unsigned ZurenderMfcPreview::LFM_Refresh(unsigned flags, unsigned b)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ZurenderNotify *notify = m_sheet ? m_sheet->GetNotify() : nullptr;
    if (notify)
        notify->AttachProgress(&m_progress, 1);
    const unsigned result = LcPreview::LFM_Refresh(flags, b);
    if (notify)
        notify->AttachProgress(nullptr, 1);
    QApplication::restoreOverrideCursor();
    return result;
}
