#pragma once
// LcOmFileFormatOpts: the file-format part that the caching page and the
// published-document page share - geometry compression, coordinate
// reduction with its tolerance (shown in the user's linear unit), and the
// compression of normals, colours and texture coordinates. Not a window:
// the page that holds it makes its controls and passes itself in.
//
// The tolerance and bit counts keep their working values while geometry
// compression is off (their controls are only disabled), and reading the
// editor back writes the record's section at once.

#include "options/LcOmFileFormatCachingProps.h"

#include <functional>

class LcOmDataExchange;
class LcOpGlobalProps;
class QGridLayout;
class QWidget;

class LcOmFileFormatOpts
{
public:
    enum
    {
        eIDC_TOLERANCE = 13165,
        eIDC_GEOMETRY = 13417,
        eIDC_COORDINATES = 13418,
        eIDC_NORMALS = 13419,
        eIDC_COLOURS = 13420,
        eIDC_TEX_COORDS = 13421,
        eIDC_TOLERANCE_LABEL = 13423
    };

    LcOmFileFormatOpts();

    // globals is borrowed (null: lengths in metres).
    void SetValues(const LcOpGlobalProps &globals, const LcOmFileFormatCachingProps &current,
                   const LcOmFileFormatCachingProps &defaults);
    void ResetValues(const LcOmFileFormatCachingProps &record);
    // The working values into out, which is then written to its section.
    void GetValues(LcOmFileFormatCachingProps *out) const;
    void DoDataExchange(LcOmDataExchange *exchange);
    // Enabling of the dependent controls; nothing without a page.
    void UpdateEnabled(QWidget *page) const;
    void OnGeometryCompression(QWidget *page);
    void OnCoordinateCompression(QWidget *page);
    void OnCacheDefaults() { ResetValues(m_defaults); }

    // The editor's controls, in rows of layout from row on.
    static void CreateControls(QWidget *page, QGridLayout *layout, int row);
    // As a page opens: the user's unit in the tolerance's label, and the
    // enabling.
    void InitPage(QWidget *page, const LcOpGlobalProps *globals) const;
    // The page's defaults button and the two compression switches to
    // their handlers.
    static void Connect(QWidget *page, QWidget *defaults, std::function<void()> onDefaults,
                        std::function<void()> onGeometry, std::function<void()> onCoordinates);

    int m_geometry_on = 0;
    int m_coordinates_on = 0;
    double m_tolerance = 0.0;
    int m_normals_on = 0;
    int m_colours_on = 0;
    int m_tex_coords_on = 0;
    LcOmFileFormatCachingProps m_defaults;
    const LcOpGlobalProps *m_globals = nullptr;

private:
    // The user's linear unit.
    int UserUnit() const;
};
