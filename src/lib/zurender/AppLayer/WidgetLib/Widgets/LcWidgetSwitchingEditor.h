#pragma once
// LcWidgetSwitchingEditor: the container the material and lighting editor
// widgets are built on. It holds an embedded pages widget and a single
// embedded shader editor for the editor's whole life and shows one of
// them; switching takes the shown one out and creates the other.
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "Widgets/LfSwitchingEditor.h"

template <class Pages>
class LcWidgetSwitchingEditor : public LcWidgetCWndContainer
{
protected:
    explicit LcWidgetSwitchingEditor(unsigned short type)
    {
        SetType(type);
        SetBaseType(type);
    }

    unsigned CreateWidgets()
    {
        if (m_pageEditor)
            return LfSwitchingCreate(*this, m_pages);
        return LfSwitchingCreate(*this, m_shader);
    }

    // Chooses the pages (non-zero) or the single shader editor (zero): 0
    // when nothing changes, else the statuses of the switch.
    unsigned EnablePageEditor(int on)
    {
        if (on == m_pageEditor)
            return 0;
        m_pageEditor = on;
        if (!m_pages.HasWindow() && !m_shader.HasWindow())
            return 0;
        const unsigned status = LfSwitchingRemove(*this, m_pages, m_shader);
        return status | CreateWidgets();
    }

    // The create routine's work for an editor the widget turned out to be
    // (null when it is a plain widget of the type).
    static long CreateForEditor(LcWidgetSwitchingEditor *editor, void *parent, unsigned styleLow,
                                unsigned styleHigh, unsigned id)
    {
        // The embedded widgets are the editor's members: a plain widget of
        // the type has none.
        if (!editor)
            return 0x40000002;
        const unsigned status = LfSwitchingContainer(editor, parent, styleLow, styleHigh, id);
        if (status & 2)
            return status;
        return editor->HasWindow() ? editor->CreateWidgets() : status;
    }

    Pages m_pages;
    LcWidgetShaderEditor m_shader;
    int m_pageEditor = 1;
};
