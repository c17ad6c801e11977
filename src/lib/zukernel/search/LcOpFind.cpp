/*
 * Walks the paths of a selection and picks those that meet a find specification, either all at
 * once or one at a time. FindAll runs a whole walk and then resets the state; FindFirst begins a
 * walk that FindNext and FindNextNotContained carry on, the iterator and the matched values being
 * kept in members between calls. FindAll and FindFirst first run a pre-check on the conditions,
 * which can end the search before a walk begins.
 */
#include "search/LcOpFind.h"

#include <algorithm>
#include <unordered_set>

#include "path/LcOaPathLink.h"

#include "error/LcUComponent.h"
#include "find/LcOpFindSpec.h"
#include "findcache/LcOpFindCache.h"
#include "name/LcOaName.h"
#include "progress/LcOpProgress.h"
#include "state/LcOpState.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpFind::LcOpFind(LcOpState *state, const LcOpFindSpec *spec) : m_context(state), m_spec(spec) {}

LcOpFind::LcOpFind(const LcOpFind &other) : m_context(other.m_context), m_spec(other.m_spec)
{
    *this = other;
}

LcOpFind &LcOpFind::operator=(const LcOpFind &other)
{
    if (this == &other)
        return *this;
    m_context = other.m_context;
    m_spec = other.m_spec;
    m_display_progress = other.m_display_progress;
    m_walking = other.m_walking;
    // The copy shares the resolved selection instead of resolving it again, and has an iterator of
    // its own to step on from the same place.
    m_resolved = other.m_resolved;
    m_excluded = other.m_excluded;
    m_walk = other.m_walk;
    m_total = other.m_total;
    m_steps = other.m_steps;
    m_values = other.m_values;
    return *this;
}

LcOpFind::~LcOpFind() = default;

void LcOpFind::SetFindSpec(const LcOpFindSpec *spec)
{
    m_spec = spec;
    // The walk and the excluded paths belong to the old specification, so FindNext reports not
    // found until FindFirst runs again.
    Reset();
}

void LcOpFind::Reset()
{
    m_walking = 0;
    m_walk.Invalidate();
    m_resolved.reset();
    m_excluded.clear();
    m_total = 0.0;
    m_steps = 0.0;
}

const LcOaPathLink *LcOpFind::GetCurrentPath() const
{
    return m_walking ? m_walk.Current() : nullptr;
}

const LcOaData *LcOpFind::GetMatchingValue(int index) const
{
    return index >= 0 && index < (int)m_values.size() ? &m_values[index] : nullptr;
}

void LcOpFind::BeginWalk()
{
    LcOpState *state = m_context.GetState();
    const LcOpFindSelection &selection = m_spec->GetSelection();
    auto resolved = std::make_shared<LcOpSelection>();
    if (selection.IsImplicit())
        selection.GetLocator().Resolve(state, resolved.get());
    else
        *resolved = selection.GetExplicitSelection();
    // The old iterator is invalidated before the selection it was begun on is let go.
    m_walk.Invalidate();
    m_resolved = resolved;
    m_context.ForgetPath();
    m_excluded.clear();
    if (m_spec->GetSearchMode() == LcOpFindSpec::eSELECTED) {
        m_walk = m_resolved->BeginPathSelected();
    } else {
        if (m_spec->GetSearchMode() == LcOpFindSpec::eBELOW) {
            // This mode wants what lies under the selection, not the selected paths themselves, so
            // they are set aside for IsResult to reject. They are sorted because IsResult uses a
            // binary search.
            m_excluded.assign(m_resolved->GetPaths().Begin(), m_resolved->GetPaths().End());
            std::sort(m_excluded.begin(), m_excluded.end());
        }
        m_walk = m_resolved->BeginPathContained();
    }
    m_walking = 1;
    m_steps = 0.0;
    // Counting costs a full extra walk, so it is done only for a progress display.
    m_total = m_display_progress ? CountWalk() : 0.0;
}

double LcOpFind::CountWalk() const
{
    // Counting moves a copy, so the member iterator keeps its place at the start.
    LcOpSelectPathIt copy = m_walk;
    double n = 0.0;
    for (; copy.IsValid(); copy.Next())
        n += 1.0;
    return n;
}

int LcOpFind::IsResult(const LcOaPathLink *path, LcOaData *values)
{
    if (!m_excluded.empty() && std::binary_search(m_excluded.begin(), m_excluded.end(), path))
        return 0;
    return m_spec->GetConditions().IsMatch(path, &m_context, values);
}

int LcOpFind::IsBelowResult(const LcOaPathLink *path, const std::unordered_set<const LcOaPathLink *> &results)
{
    if (results.empty())
        return 0;
    // The climb starts at the parent, so a path is not below itself. FindAll relies on this when
    // it tests matches against the set that holds them.
    for (const LcOaPathLink *p = path->GetParent(); p; p = p->GetParent())
        if (results.count(p))
            return 1;
    return 0;
}

int LcOpFind::IsPreCheckEmpty()
{
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(m_context.GetState());
    // Only a definite "none" ends the search early; with any other answer the paths are walked.
    return m_spec->GetConditions().AnyMatch(&m_context, cache, 0) == LcOpFindCondition::eANY_NONE;
}

LcOpProgress *LcOpFind::BeginProgress()
{
    LcOpState *state = m_context.GetState();
    if (!m_display_progress || !state)
        return nullptr;
    const unsigned short *title = LcOaName::GetOverride(kSearchingKey, (const unsigned short *)nullptr);
    return state->BeginProgress(LcOpState::ePROGRESS_END_FINISH, title);
}

void LcOpFind::EndProgress(LcOpProgress *progress)
{
    if (progress)
        m_context.GetState()->EndProgress();
}

LcOpFind::Result LcOpFind::FindAll(LcOpSelection *out)
{
    if (!m_spec)
        return eNO_FIND_SPEC;
    LcOpProgress *progress = BeginProgress();
    out->SelectNone();
    if (IsPreCheckEmpty()) {
        EndProgress(progress);
        return eNOT_FOUND;
    }
    // The flag is off during BeginWalk if no progress was opened, which spares the count; the
    // former setting is then put back.
    int saved = m_display_progress;
    m_display_progress = progress != nullptr;
    BeginWalk();
    m_display_progress = saved;
    int disjoint = m_spec->IsResultDisjoint();
    // The walk of the "selected" mode skips only the stored paths right
    // after a match that lie below it; disjoint results also leave out
    // those that come later, and those that came before a match above
    // them.
    std::unordered_set<const LcOaPathLink *> results;
    int checkAbove = disjoint && m_spec->GetSearchMode() == LcOpFindSpec::eSELECTED;
    Result result = eFOUND;
    while (m_walk.IsValid()) {
        // With 3 steps done of 10 the fraction is 0.3; a total of zero gives 1.0 rather than a
        // division by zero.
        if (progress && !progress->Progress(m_total > 0.0 ? m_steps / m_total : 1.0)) {
            result = eCANCELLED;
            break;
        }
        const LcOaPathLink *path = m_walk.Current();
        if (checkAbove && IsBelowResult(path, results)) {
            m_walk.Next();
        } else if (IsResult(path, nullptr)) {
            out->AddPathKnownUnique(path);
            if (checkAbove)
                results.insert(path);
            if (disjoint)
                m_walk.NextNotContained();
            else
                m_walk.Next();
        } else {
            m_walk.Next();
        }
        m_steps += 1.0;
    }
    // A match met before a later match above it is below a result as
    // well: disjoint results leave it out.
    if (checkAbove && results.size() > 1) {
        // If /a/b matches first and /a later, both are in out by now. /a/b finds /a among its
        // parents and is dropped, while /a is kept. The order of the rest does not change.
        LcOpSelection kept;
        for (int i = 0; i < out->GetNumPaths(); ++i)
            if (!IsBelowResult(out->GetPath(i), results))
                kept.AddPathKnownUnique(out->GetPath(i));
        out->Swap(kept);
    }
    EndProgress(progress);
    // This also ends a walk begun by FindFirst, so a FindNext after FindAll reports not found.
    Reset();
    // A cancelled search still leaves the matches found so far in out.
    if (result == eCANCELLED)
        return result;
    return out->IsEmptySet() ? eNOT_FOUND : eFOUND;
}

LcOpFind::Result LcOpFind::FindFirst()
{
    if (!m_spec)
        return eNO_FIND_SPEC;
    if (IsPreCheckEmpty()) {
        Reset();
        return eNOT_FOUND;
    }
    return StepLoop(eSTEP_FRESH);
}

LcOpFind::Result LcOpFind::FindNext()
{
    if (!m_spec)
        return eNO_FIND_SPEC;
    if (!m_walking)
        return eNOT_FOUND;
    // Disjoint results must not lie within one another, so the step passes over whatever the
    // current path contains.
    return StepLoop(m_spec->IsResultDisjoint() ? eSTEP_NOT_CONTAINED : eSTEP_NEXT);
}

LcOpFind::Result LcOpFind::FindNextNotContained()
{
    if (!m_spec)
        return eNO_FIND_SPEC;
    if (!m_walking)
        return eNOT_FOUND;
    return StepLoop(eSTEP_NOT_CONTAINED);
}

LcOpFind::Result LcOpFind::StepLoop(Step step)
{
    int n = m_spec->GetNumConditions();
    // IsResult is handed the bare array, so it needs one slot for each condition of the present
    // specification.
    if ((int)m_values.size() != n)
        m_values.assign(n, LcOaData());
    LcOpProgress *progress = BeginProgress();
    if (step == eSTEP_FRESH) {
        int saved = m_display_progress;
        m_display_progress = progress != nullptr;
        BeginWalk();
        m_display_progress = saved;
    } else {
        // The walk still stands on the path returned last; without a step first, the same match
        // would be found again.
        if (step == eSTEP_NOT_CONTAINED)
            m_walk.NextNotContained();
        else
            m_walk.Next();
        m_steps += 1.0;
    }
    while (m_walk.IsValid()) {
        if (progress && !progress->Progress(m_total > 0.0 ? m_steps / m_total : 1.0)) {
            EndProgress(progress);
            return eCANCELLED;
        }
        if (IsResult(m_walk.Current(), m_values.data()))
            break;
        m_walk.Next();
        m_steps += 1.0;
    }
    EndProgress(progress);
    // On a match the walk is left standing on it, which is how GetCurrentPath can return it.
    return m_walk.IsValid() ? eFOUND : eNOT_FOUND;
}

int LcOpFind::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpFind", __FILE__);
    // Calls after the first return 0 without starting LcOpState again.
    if (!start.IsFirst())
        return 0;
    LcOpState::Initialise();
    return 1;
}

int LcOpFind::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpState::Terminate();
    return 1;
}

int LcOpFind::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpFind::GetComponent()
{
    return &s_component;
}
