#pragma once
// LcOmFileDialogFilter: builds the filter text of a file dialog: pairs of a
// name and a pattern, each followed by "|", as "JPEG (*.jpg)|*.jpg|".

#include <QString>

class LcOmResourceModule;
class LcUWideStringBuffer;

class LcOmFileDialogFilter
{
public:
    // The module whose string 61442 names "all files" (may be null: none).
    explicit LcOmFileDialogFilter(const LcOmResourceModule *module = nullptr) : m_module(module) {}

    static constexpr unsigned kAllFilesString = 61442;

    // Appends name, " (", pattern, ")|", pattern, "|".
    void AddFileType(const unsigned short *name, const unsigned short *pattern);
    void AddFileType(const QString &name, const QString &pattern);
    void SetFilter(const unsigned short *text);
    void SetFilter(const QString &text) { m_filter = text; }

    // The text; with withAllFiles nonzero and the "all files" name found, that
    // name and "|*.*|" follow; a final "|" always ends it.
    void GetFilter(LcUWideStringBuffer *out, int withAllFiles) const;
    void GetFilter(QString *out, int withAllFiles) const;

private:
    const LcOmResourceModule *m_module;
    QString m_filter;
};
