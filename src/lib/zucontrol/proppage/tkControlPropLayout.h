// tkControlPropLayout: the layout of the control's property page, dialog
// 108: a child window of 250 x 200 dialog units holding the source field
// with its "..." button, the localisation code field and the progress
// check box. Positions are in dialog units: a horizontal unit is a quarter
// of the average character width of the layout's font (measured over the
// 52 letters A-Z and a-z), a vertical unit an eighth of its height.
#pragma once

#include <QFont>
#include <QSize>

#include <cstddef>

class QWidget;

class tkControlPropLayout
{
public:
    static constexpr int kDialogId = 108;
    // The identifiers of the page's controls; each widget's object name is
    // its identifier in decimal ("109").
    static constexpr int kSourceEdit = 109;
    static constexpr int kBrowseButton = 110;
    static constexpr int kLocalisationEdit = 113;
    static constexpr int kShowProgressCheck = 114;

    enum Kind
    {
        eSTATIC,
        eEDIT,
        eBUTTON,
        eCHECK_BOX
    };
    struct Item
    {
        int id; // -1 for a static text
        Kind kind;
        const char *text;
        int x, y, cx, cy;
    };

    // The layout of dialog `id`, or null when there is none.
    static const tkControlPropLayout *Find(int id);

    int GetWidthUnits() const { return m_cx; }
    int GetHeightUnits() const { return m_cy; }
    std::size_t GetItemCount() const { return m_count; }
    const Item &GetItem(std::size_t i) const { return m_items[i]; }

    // The layout's font ("MS Sans Serif", 8 points; the font system picks
    // its nearest face).
    QFont GetFont() const;
    // Pixels per 4 horizontal and per 8 vertical dialog units.
    void GetBaseUnits(int *x, int *y) const;
    // Dialog units to pixels, rounded to the nearest pixel.
    QRect ToPixels(int x, int y, int cx, int cy) const;
    QSize GetPixelSize() const;

    // The page window: a widget under parent with every control placed,
    // in the layout's font.
    QWidget *Create(QWidget *parent) const;

    tkControlPropLayout(int cx, int cy, const char *family, int points, const Item *items, std::size_t count)
        : m_cx(cx), m_cy(cy), m_family(family), m_points(points), m_items(items), m_count(count)
    {}

private:
    int m_cx;
    int m_cy;
    const char *m_family;
    int m_points;
    const Item *m_items;
    std::size_t m_count;
};
