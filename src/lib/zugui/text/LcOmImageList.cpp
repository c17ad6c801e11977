// A list of icons of one size.
#include "text/LcOmImageList.h"

LcOmImageList::LcOmImageList(int width, int height) : m_width(width), m_height(height) {}

int LcOmImageList::Add(const QImage &icon)
{
    // A list without a usable size refuses every icon, so the scaling below never gets an empty
    // target.
    if (icon.isNull() || m_width < 1 || m_height < 1)
        return -1;
    QImage image = icon.convertToFormat(QImage::Format_ARGB32);
    if (image.width() != m_width || image.height() != m_height)
        image = image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_icons.push_back(image);
    // Icons are only ever appended, so an index handed out stays valid for the list's life.
    return int(m_icons.size()) - 1;
}

int LcOmImageList::GetIconSize(int *width, int *height) const
{
    if (m_width < 1 || m_height < 1)
        return 0;
    // Either pointer may be null when the caller needs one dimension.
    if (width)
        *width = m_width;
    if (height)
        *height = m_height;
    return 1;
}

QImage LcOmImageList::GetIcon(int index) const
{
    if (index < 0 || index >= int(m_icons.size()))
        return QImage();
    return m_icons[size_t(index)];
}
