/*
 * Decides from one modified flag whether a document may be closed, asking the user only while that
 * flag is set. CanCloseFrame relies on SaveModified, which relies on DoFileSave for the Save
 * answer.
 */
#include "doc/LcOmDocument.h"

#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"

#include <QFileInfo>
#include <QMainWindow>

void LcOmDocument::SetModifiedFlag(int modified)
{
    // Reduced to 0 or 1 first, so passing 5 to an already modified document compares equal and the
    // listener stays quiet.
    modified = modified ? 1 : 0;
    if (modified == m_modified)
        return;
    m_modified = modified;
    if (m_modified_listener)
        m_modified_listener();
}

QString LcOmDocument::GetTitle() const
{
    return m_title.isEmpty() ? QFileInfo(m_path_name).fileName() : m_title;
}

void LcOmDocument::OnCloseDocument()
{
    // Emptied before the flag is cleared, so a change flagged while emptying does not survive the
    // close.
    DeleteContents();
    SetModifiedFlag(0);
    m_path_name.clear();
    m_title.clear();
}

int LcOmDocument::SaveModified(QWidget *parent)
{
    if (!m_modified)
        return 1;
    const int answer =
        LcOmMessageBox::Show(QString::fromLatin1(kSaveQuestion).arg(GetTitle()),
                             LcUError::eMB_YESNOCANCEL | LcUError::eMB_ICONQUESTION, parent,
                             {QString::fromLatin1(kSaveButton), QString::fromLatin1(kDiscardButton),
                              QString::fromLatin1(kCancelButton)});
    switch (answer) {
    case LcUError::eID_YES:
        return DoFileSave() ? 1 : 0;
    case LcUError::eID_NO:
        return 1;
    default:
        return 0;
    }
}

int LcOmDocument::CanCloseFrame(QMainWindow *frame)
{
    return SaveModified(frame);
}
