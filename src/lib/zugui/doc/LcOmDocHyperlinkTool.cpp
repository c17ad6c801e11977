/*
 * Routes the tool's edit request straight to the shared hyperlink editor, arguments unchanged.
 */
#include "doc/LcOmDocHyperlinkTool.h"

#include "doc/LcOmEditHyperlinks.h"

void LcOmDocHyperlinkTool::EditInState(LcOpState *state, const LcOaPathLink *item)
{
    LcOmEditHyperlinks(state, item);
}
