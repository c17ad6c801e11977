// Delayed rendering of the clipboard entity set into the framework formats.
#include "OLE/LcOleMimeData.h"

#include "OLE/LfOleDataSource.h"

const char *const LcOleMimeData::kObjectFormat = "application/x-rayloom-fw-rla-object";
const char *const LcOleMimeData::kHeaderFormat = "application/x-rayloom-fw-rla-object-header";
const char *const LcOleMimeData::kOlderObjectFormat = "application/x-rayloom-fw-object";
const char *const LcOleMimeData::kOlderHeaderFormat = "application/x-rayloom-fw-object-header";

LcOleMimeData::LcOleMimeData() = default;

bool LcOleMimeData::hasFormat(const QString &mimeType) const
{
    // Only the current pair counts as offered; the older names are refused here, so retrieveData
    // answers them with an empty variant.
    return mimeType == QLatin1String(kObjectFormat) || mimeType == QLatin1String(kHeaderFormat);
}

QStringList LcOleMimeData::formats() const
{
    return {QString::fromLatin1(kObjectFormat), QString::fromLatin1(kHeaderFormat)};
}

QVariant LcOleMimeData::retrieveData(const QString &mimeType, QMetaType) const
{
    if (!hasFormat(mimeType))
        return {};
    // Counted before the outcome is known, so a rendering that fails counts too.
    ++m_renders;
    QByteArray bytes;
    // The set is looked up now, not when this object was made: once the set is released, this same
    // object answers nothing.
    if (!LfRenderClipboardSet(mimeType == QLatin1String(kHeaderFormat), &bytes))
        return {};
    return bytes;
}
