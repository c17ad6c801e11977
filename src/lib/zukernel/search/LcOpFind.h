// LcOpFind: runs a find specification over the model. It walks the paths
// that the specification's selection and search mode name, tests each with
// the condition vector and either collects every match (FindAll) or steps
// from match to match (FindFirst, FindNext), reporting progress and letting
// the user cancel through the state's progress.
//
// Before walking, the conditions are checked against the state's find
// caches: when the caches already show that nothing can match (a category
// or property no item has), the answer is "not found" at once. One find
// context is reused for every path, so a search allocates nothing per path.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "find/LcOpFindContext.h"
#include "selection/LcOpSelectPathIt.h"
#include "selection/LcOpSelection.h"
#include "value/LcOaData.h"

class LcOpFindSpec;
class LcOpProgress;
class LcOpState;
class LcUComponent;

class LcOpFind
{
public:
    enum Result
    {
        eFOUND = 0,
        eNOT_FOUND = 1,
        eCANCELLED = 2,
        eNO_FIND_SPEC = 3
    };

    // The text key of the progress title.
    static constexpr const char *kSearchingKey = "lcopfind_searching";

    LcOpFind(LcOpState *state, const LcOpFindSpec *spec = nullptr);
    // The copy shares the specification and continues from the same
    // position with its own walk and values.
    LcOpFind(const LcOpFind &other);
    LcOpFind &operator=(const LcOpFind &other);
    ~LcOpFind();

    const LcOpFindSpec *GetFindSpec() const { return m_spec; }
    // Also ends a stepwise search.
    void SetFindSpec(const LcOpFindSpec *spec);
    int IsDisplayProgress() const { return m_display_progress; }
    void SetDisplayProgress(int flag) { m_display_progress = flag; }
    LcOpFindContext *GetFindContext() { return &m_context; }
    const LcOpFindContext *GetFindContext() const { return &m_context; }

    // Every match into out (emptied first). A cancel leaves the matches
    // found so far.
    Result FindAll(LcOpSelection *out);
    // Stepwise search: after eFOUND the match is GetCurrentPath().
    Result FindFirst();
    // From the current match on: past its subtree when results are
    // disjoint, else into it. Without a started search: eNOT_FOUND.
    Result FindNext();
    // Always past the current match's subtree.
    Result FindNextNotContained();
    const LcOaPathLink *GetCurrentPath() const;

    // For the current match: the value condition index found (none for a
    // condition that was not tested or found nothing).
    int GetNumMatchingValues() const { return (int)m_values.size(); }
    const LcOaData *GetMatchingValues() const { return m_values.data(); }
    const LcOaData *GetMatchingValue(int index) const;

    // Ends a stepwise search.
    void Reset();

    // Component "LcOpFind": the component that find code posts under.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    enum Step
    {
        eSTEP_FRESH,
        eSTEP_NEXT,
        eSTEP_NOT_CONTAINED
    };

    // Resolves the specification's selection and starts the walk of the
    // specification's mode over it.
    void BeginWalk();
    // Whether the path is a result: the conditions hold and the path is
    // not excluded by the "below" mode.
    int IsResult(const LcOaPathLink *path, LcOaData *values);
    // Counts the paths of the walk on a copy of it.
    double CountWalk() const;
    int IsPreCheckEmpty();
    static int IsBelowResult(const LcOaPathLink *path,
                             const std::unordered_set<const LcOaPathLink *> &results);
    LcOpProgress *BeginProgress();
    void EndProgress(LcOpProgress *progress);
    Result StepLoop(Step step);

    LcOpFindContext m_context;
    const LcOpFindSpec *m_spec;
    int m_display_progress = 1;
    int m_walking = 0;
    // The selection the walk walks; copies of a search share it, as it
    // never changes while they walk.
    std::shared_ptr<const LcOpSelection> m_resolved;
    // The selected paths, sorted, for the "below" mode's exclusion.
    std::vector<const LcOaPathLink *> m_excluded;
    LcOpSelectPathIt m_walk;
    double m_total = 0.0;
    double m_steps = 0.0;
    std::vector<LcOaData> m_values;
};
