/*
 * Runs the hyperlinks dialog on a copy of an item's links and writes an override only if the
 * accepted result differs from that copy. File-level variables remember each call's arguments,
 * which LcOmEditHyperlinksCalls hands back.
 */
#include "doc/LcOmEditHyperlinks.h"

#include "app/LcOmApp.h"
#include "attrdlg/LcOmURLAttributeDialog.h"
#include "hyperlink/LcOaURLDefVector.h"
#include "override/LcOpHyperlinksOverrideElement.h"

#include <QMainWindow>

namespace
{
int g_calls = 0;
LcOpState *g_state = nullptr;
const LcOaPathLink *g_item = nullptr;
// The dialog's minimum width; its height is the template's.
constexpr unsigned kMinWidth = 300;
} // namespace

bool LcOmSameHyperlinks(const LcOaURLDefVector &a, const LcOaURLDefVector &b)
{
    if (a.Size() != b.Size())
        return false;
    // The sizes are equal here, so each index is valid in both lists.
    for (int i = 0; i < a.Size(); ++i)
        if (*a.Get(i) != *b.Get(i))
            return false;
    return true;
}

void LcOmEditHyperlinks(LcOpState *state, const LcOaPathLink *item)
{
    // Recorded before the null check, so calls that open no dialog are counted too.
    ++g_calls;
    g_state = state;
    g_item = item;
    if (!state || !item)
        return;
    LcOmURLAttributeDialog dialog(state, LcOmApp::GetMainWnd());
    const LcOaURLDefVector *own = LcOpHyperlinksOverrideElement::GetHyperlinks(state, item, 1);
    // A copy: the list belongs to the state, which the dialog's picks and
    // notifications may change.
    LcOaURLDefVector before;
    // An empty list counts as no links, the same as a null one.
    const bool had = own && own->Size() > 0;
    if (had) {
        before = *own;
        dialog.m_links = before;
    }
    dialog.m_path = item;
    dialog.SetMinSize(kMinWidth, 0);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (had) {
        // Accepting the dialog without a change must not write an override. Reordering counts as a
        // change, because the comparison goes position by position.
        if (LcOmSameHyperlinks(before, dialog.m_links))
            return;
        if (dialog.m_links.Size() == 0)
            LcOpHyperlinksOverrideElement::DeleteHyperlinks(state, item);
        else
            LcOpHyperlinksOverrideElement::SetHyperlinks(state, item, dialog.m_links);
    } else if (dialog.m_links.Size() > 0) {
        LcOpHyperlinksOverrideElement::SetHyperlinks(state, item, dialog.m_links);
    }
}

int LcOmEditHyperlinksCalls(LcOpState **state, const LcOaPathLink **item)
{
    if (state)
        *state = g_state;
    if (item)
        *item = g_item;
    return g_calls;
}
