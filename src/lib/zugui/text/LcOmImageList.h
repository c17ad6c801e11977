#pragma once
// LcOmImageList: a list of icons of one size, as comment plug-ins hand out
// the icons of their tags. Icons are ARGB images; an icon of another size is
// scaled to the list's size when it is added.

#include <QImage>
#include <vector>

class LcOmImageList
{
public:
    // A list of icons of width × height pixels (both at least 1).
    LcOmImageList(int width, int height);

    // Appends the icon (a null image is refused); its index, or -1.
    int Add(const QImage &icon);
    int GetImageCount() const { return int(m_icons.size()); }
    // 1 and the icon size; 0 for a list without a usable size.
    int GetIconSize(int *width, int *height) const;
    // The icon, or a null image for an index outside the list.
    QImage GetIcon(int index) const;

private:
    int m_width;
    int m_height;
    std::vector<QImage> m_icons;
};
