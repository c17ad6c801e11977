#pragma once
// ZurenderMfcPreview: the framework's preview control as the module's
// panels use it (widget type 1005). While it refreshes, the kit's render
// progress goes to its own progress object through the sheet's event
// handler, so that any click or key stops the preview's render.
#include "CWidgets/LcPreview.h"
#include "panels/ZurenderPreviewProgress.h"

class ZurenderSheet;

class ZurenderMfcPreview : public LcPreview
{
public:
    explicit ZurenderMfcPreview(QWidget *parent = nullptr) : LcPreview(parent) {}
    ~ZurenderMfcPreview() override = default;

    // The module's sheet (not owned); null for none.
    void SetSheet(ZurenderSheet *sheet) { m_sheet = sheet; }
    ZurenderSheet *GetSheet() const { return m_sheet; }
    ZurenderPreviewProgress *Progress() { return &m_progress; }

    unsigned LFM_Refresh(unsigned flags, unsigned b) override;

private:
    ZurenderPreviewProgress m_progress;
    ZurenderSheet *m_sheet = nullptr;
};
