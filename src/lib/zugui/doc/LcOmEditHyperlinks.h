#pragma once
// LcOmEditHyperlinks: opens the hyperlink editor for a model item. The
// editor comes with the attribute bar; until then the call only counts
// itself, so the tool's path to it can be followed.

class LcOaPathLink;
class LcOpState;

void LcOmEditHyperlinks(LcOpState *state, const LcOaPathLink *item);
// How often LcOmEditHyperlinks was called, and its last arguments.
int LcOmEditHyperlinksCalls(LcOpState **state = nullptr, const LcOaPathLink **item = nullptr);
