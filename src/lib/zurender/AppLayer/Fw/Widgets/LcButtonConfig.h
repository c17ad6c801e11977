#pragma once
// LcButtonConfig: the description of one push button of a buttons widget.
// The label and tip are the record's own copies (a copy of the record
// copies them too); the bitmap is the caller's and must outlive the button
// that shows it. The buttons control takes what it needs during the call
// that passes the record.
#include "Api/LcRect.h"

class LcButtonConfig
{
public:
    LcButtonConfig() = default;
    LcButtonConfig(const LcButtonConfig &other);
    LcButtonConfig &operator=(const LcButtonConfig &other);
    virtual ~LcButtonConfig();

    void SetLabel(const char *text);
    void SetToolTip(const char *text);
    void SetID(int id) { m_id = id; }
    void SetStyle(unsigned style) { m_style = style; }
    void SetBitmap(void *bitmap) { m_bitmap = bitmap; }
    void SetPadding(const LcRect &padding) { m_padding = padding; }

    void *GetBitmap() const { return m_bitmap; }
    const char *GetLabel() const { return m_label; }
    const char *GetToolTip() const { return m_toolTip; }
    unsigned GetStyle() const { return m_style; }
    int GetID() const { return m_id; }
    const LcRect &GetPadding() const { return m_padding; }

private:
    void *m_bitmap = nullptr;
    char *m_label = nullptr;
    char *m_toolTip = nullptr;
    unsigned m_style = 0;
    int m_id = 0;
    LcRect m_padding{};
};
