// TkRecentFiles: the desktop programs' list of the documents opened last,
// newest first, kept in the settings store's section as "File1" to
// "File<n>" (empty values for unused places).
#pragma once

#include <QString>
#include <QStringList>

#include <string>

class TkRecentFiles
{
public:
    TkRecentFiles(const char *section, int size) : m_section(section), m_size(size) {}

    void Load();
    void Save() const;
    // The path goes to the front, once; the oldest beyond the size go.
    void Add(const QString &path);
    // The path leaves the list (a document that failed to open).
    void Remove(const QString &path) { m_files.removeAll(path); }
    const QStringList &Get() const { return m_files; }
    int GetSize() const { return m_size; }

private:
    std::string m_section;
    int m_size;
    QStringList m_files;
};
