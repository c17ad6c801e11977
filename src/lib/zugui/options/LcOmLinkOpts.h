#pragma once
// LcOmLinkOpts: the options page of links, tags and comment icons in the
// view (template 13125): 3-D icons, anti-collision, the most icons drawn
// (1 to 120), the leader offsets (-300 to 300 pixels), the cull radius (in
// the user's linear unit, kept in metres) and, per category, whether its
// icons show, as an image or a text, and whether icons without comments
// hide. The categories listed are those of the document and of the comment
// plug-ins; the list is made each time the page comes to the front and
// emptied when it is left.

#include <vector>

#include "options/LcOmPropertyPage.h"
#include "options/LcOpHyperlinkProps.h"
#include "unit/LcOaGlobalProps.h"

class LcOaName;
class LcOpCommentPlugin;
class LcOpHyperlinkCategoryProp;
class LcOpState;
class QListWidget;

class LcOmLinkOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13125,
        eIDC_DEFAULTS = 13125,
        eIDC_CULL_RADIUS = 13165,
        eIDC_MAX_ICONS = 13229,
        eIDC_LEADER_X = 13230,
        eIDC_LEADER_Y = 13231,
        eIDC_MAX_ICONS_SPIN = 13260,
        eIDC_LEADER_X_SPIN = 13261,
        eIDC_LEADER_Y_SPIN = 13262,
        eIDC_ANTI_COLLISION = 13267,
        eIDC_HIDE_WITHOUT_COMMENTS = 13281,
        eIDC_3D_MODE = 13308,
        eIDC_CATEGORIES = 13362,
        eIDC_VISIBLE = 13363,
        eIDC_ICON_IMAGE = 13364,
        eIDC_ICON_TEXT = 13365,
        eIDC_RADIUS_LABEL = 13373
    };
    static constexpr int kMinIcons = 1;
    static constexpr int kMaxIcons = 120;
    static constexpr int kMaxLeaderOffset = 300;

    LcOmLinkOpts();
    ~LcOmLinkOpts() override;

    void SetValues(const LcOpHyperlinkProps &current, const LcOpHyperlinkProps &defaults,
                   const LcOaGlobalProps &globals);
    void GetValues(LcOpHyperlinkProps *out) const;
    void SetDocState(LcOpState *state) { m_state = state; }

    int OnSetActive() override;
    int OnKillActive() override;
    void OnDefaults();
    void OnSelChange();
    void OnVisible();
    void OnIconType(int type);
    void OnHideWithoutComments();

    // The settings of the selected category (entered with the defaults
    // when the record has none); null without a selection.
    LcOpHyperlinkCategoryProp *SelectedProp();

    LcOpHyperlinkProps m_values;
    LcOpHyperlinkProps m_defaults;
    LcOaGlobalProps m_globals;

protected:
    void CreateControls() override;
    int OnInitDialog() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    void FillList();
    void EmptyList();
    QListWidget *List() const;

    std::vector<LcOpCommentPlugin *> m_comment_plugins;
    // Document categories come first in the list, comment plug-ins after.
    int m_document_items = 0;
    LcOpState *m_state = nullptr;
};
