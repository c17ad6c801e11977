/*
 * Holds the list in memory between Load and Save; Add touches only m_files, so its change reaches
 * the settings with the next Save.
 */
#include "TkRecentFiles.h"

#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

void TkRecentFiles::Load()
{
    m_files.clear();
    for (int i = 1; i <= m_size; ++i) {
        LcUStringBuffer text;
        LcUSysRegistry::GetString(m_section.c_str(), ("File" + std::to_string(i)).c_str(), "", &text,
                                  LcUSysRegistry::eUser);
        // Empty places are skipped and the gap closes: with File2 empty, File3 becomes the second
        // entry.
        if (text.GetString() && *text.GetString())
            m_files.push_back(QString::fromUtf8(text.GetString()));
    }
}

void TkRecentFiles::Save() const
{
    for (int i = 1; i <= m_size; ++i) {
        // Places past the list's end are overwritten with "", or removed paths would return at the
        // next Load.
        const QString path = i <= m_files.size() ? m_files[i - 1] : QString();
        LcUSysRegistry::SetString(m_section.c_str(), ("File" + std::to_string(i)).c_str(),
                                  path.toUtf8().constData(), LcUSysRegistry::eUser);
    }
}

void TkRecentFiles::Add(const QString &path)
{
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > m_size)
        m_files.removeLast();
}
