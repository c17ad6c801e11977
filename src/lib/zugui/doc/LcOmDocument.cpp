#include "doc/LcOmDocument.h"

#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"

#include <QMainWindow>

void LcOmDocument::OnCloseDocument()
{
    DeleteContents();
    m_modified = 0;
    m_path_name.clear();
}

int LcOmDocument::CanCloseFrame(QMainWindow *frame)
{
    if (!m_modified)
        return 1;
    int answer = LcOmMessageBox::Show(QStringLiteral("Close the review and lose its changes?"),
                                      LcUError::eMB_YESNOCANCEL | LcUError::eMB_ICONQUESTION, frame);
    return answer != LcUError::eID_CANCEL;
}
