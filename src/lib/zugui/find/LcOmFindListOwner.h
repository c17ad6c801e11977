#pragma once
// LcOmFindListOwner: what the find condition grid needs of the find bar
// around it: rebuilding the find specification from the grid's rows, taking
// a specification read from the review state, showing the grid's case
// summary in the match-case check box, and the options the check box and
// the search controls show. The find bar implements it; a test host can
// too, so the grid runs without a bar.

class LcOpFindSpec;

class LcOmFindListOwner
{
public:
    // States of the match-case check box.
    enum MatchCase
    {
        eMATCH_CASE_UNCHECKED = 0,
        eMATCH_CASE_CHECKED = 1,
        eMATCH_CASE_INDETERMINATE = 2
    };

    virtual ~LcOmFindListOwner() = default;

    // Rebuilds the find specification from the grid's complete rows.
    virtual void MakeFindSpec() = 0;
    // Takes the specification the grid loaded from the review state.
    virtual void UpdateFindSpec(const LcOpFindSpec &spec) = 0;
    // Shows the grid's case summary (1 all rows match case, 2 none, 3 mixed).
    virtual void UpdateCaseSensitivity(int summary) = 0;
    // The present state of the match-case check box (MatchCase).
    virtual int GetMatchCase() = 0;
    // Shows a loaded specification's prune-below flag and search mode.
    virtual void ShowSearchOptions(int pruneBelow, unsigned searchMode) = 0;
};
