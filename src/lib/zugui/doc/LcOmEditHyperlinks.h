#pragma once
// LcOmEditHyperlinks: edits the hyperlinks of a model item in the
// hyperlinks dialog (LcOmURLAttributeDialog) and writes the result back as
// the item's hyperlink override: set when the links changed, deleted when
// every link of a linked item was deleted; nothing is written on cancel or
// when an item without links is left without any.

class LcOaPathLink;
class LcOaURLDefVector;
class LcOpState;

void LcOmEditHyperlinks(LcOpState *state, const LcOaPathLink *item);
// Whether two lists hold equal links in the same order.
bool LcOmSameHyperlinks(const LcOaURLDefVector &a, const LcOaURLDefVector &b);
// How often LcOmEditHyperlinks was called, and its last arguments.
int LcOmEditHyperlinksCalls(LcOpState **state = nullptr, const LcOaPathLink **item = nullptr);
