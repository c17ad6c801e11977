#pragma once
// LcOleMimeData: the data object of a cut, copy or drag of entities. It
// offers the two formats of the framework and renders them only when a
// reader asks (retrieveData), from the process-wide clipboard entity set,
// so a copy of many entities costs nothing until someone pastes. A request
// for any other format answers nothing.
#include <QMimeData>

class LcOleMimeData : public QMimeData
{
public:
    // The current pair, written and read, and the older pair, read only.
    static const char *const kObjectFormat;
    static const char *const kHeaderFormat;
    static const char *const kOlderObjectFormat;
    static const char *const kOlderHeaderFormat;

    LcOleMimeData();

    bool hasFormat(const QString &mimeType) const override;
    QStringList formats() const override;

    // How many renderings ran (for the tests of delayed rendering).
    int RenderCount() const { return m_renders; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    mutable int m_renders = 0;
};
