#include "LcTwDoc.h"

#include "LcTwApp.h"

int LcTwDoc::DoFileSave()
{
    return m_app && m_app->OnFileSave() ? 1 : 0;
}
