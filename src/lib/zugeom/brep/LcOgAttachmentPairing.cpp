/*
 * Turns two unordered lists of crossings into lists that match record by record, or reports that
 * this cannot be done. Pair drives the work: equivalent neighbours are dropped, each list is
 * ordered into alternating types, empty pairs are removed, and each list then receives the
 * partners it lacks for the other's records. Those additions land at the end of the list, so both
 * are ordered a second time before the result is checked. Records are marked eDISCARDED during a
 * walk and erased after it, which keeps positions stable while neighbours are compared.
 */
#include "brep/LcOgAttachmentPairing.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr double kHalfPi = 1.5707963267948966;

void RemoveDiscarded(std::vector<LcOgCrossing> *list)
{
    list->erase(std::remove_if(list->begin(), list->end(),
                               [](const LcOgCrossing &c) { return c.m_type == LcOgCrossing::eDISCARDED; }),
                list->end());
}

// Removes pairs (0, 1), (2, 3) ... that enclose nothing: both on one edge, or
// at one point with nearly the same isocurve parameter.
void RemoveDegeneratePairs(std::vector<LcOgCrossing> *list)
{
    // k stays put after an erase, because the next pair has moved into its place. An odd last
    // record is left alone.
    for (size_t k = 0; k + 1 < list->size();) {
        const LcOgCrossing &a = (*list)[k];
        const LcOgCrossing &b = (*list)[k + 1];
        bool sameEdge = a.m_edge != nullptr && a.m_edge == b.m_edge;
        // Parameters pi/2 or more apart keep the pair even at one point: 0 and 6.28 can bound a
        // full turn of a closed isocurve, while 1.0 and 1.1 bound nothing.
        bool samePoint = a.m_index == b.m_index && std::fabs(a.m_parameter - b.m_parameter) < kHalfPi;
        if (sameEdge || samePoint)
            list->erase(list->begin() + static_cast<long>(k), list->begin() + static_cast<long>(k) + 2);
        else
            k += 2;
    }
}

// Appends to `to` the complement of every record of `from` that has no
// partner there (same point, complementary type).
void Complete(const std::vector<LcOgCrossing> &from, std::vector<LcOgCrossing> *to)
{
    std::vector<LcOgCrossing> added;
    for (const LcOgCrossing &r : from) {
        int complement = 1 - r.m_type;
        bool found = false;
        for (const LcOgCrossing &s : *to)
            if (s.m_index == r.m_index && s.m_type == complement) {
                found = true;
                break;
            }
        // The added record has no loop edge, so the code that links the rings has to cope with a
        // null m_edge or fill it in.
        if (!found)
            added.emplace_back(nullptr, r.m_parameter, r.m_index, complement, -r.m_side);
    }
    to->insert(to->end(), added.begin(), added.end());
}

bool Alternates(const std::vector<LcOgCrossing> &list, int firstType)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].m_type != (i % 2 == 0 ? firstType : 1 - firstType))
            return false;
    return true;
}
} // namespace

void LcOgAttachmentPairing::Order(std::vector<LcOgCrossing> *list, int firstType)
{
    std::stable_sort(list->begin(), list->end(), [](const LcOgCrossing &a, const LcOgCrossing &b) {
        return a.m_parameter < b.m_parameter;
    });
    std::vector<LcOgCrossing> &l = *list;
    const size_t n = l.size();
    int expected = firstType;
    for (size_t i = 0; i < n; ++i) {
        LcOgCrossing &r = l[i];
        if (r.m_type == LcOgCrossing::eDISCARDED)
            continue;
        bool hasFollower = i + 1 < n && l[i + 1].m_type != LcOgCrossing::eDISCARDED;
        if (r.m_type == expected) {
            if (hasFollower && l[i + 1].m_type == r.m_type) {
                if (i + 2 >= n) {
                    // One of the last two: the follower has no partner.
                    l[i + 1].m_type = LcOgCrossing::eDISCARDED;
                } else if (l[i + 2].m_index == l[i + 1].m_index && l[i + 2].m_type != l[i + 1].m_type &&
                           l[i + 2].m_type != LcOgCrossing::eDISCARDED) {
                    // Both records lie at one point, so exchanging them turns types 0, 0, 1, 1
                    // into 0, 1, 0, 1 without moving either along the isocurve.
                    std::swap(l[i + 1], l[i + 2]);
                } else {
                    // Of two equal types in a row the later one survives: `expected` stays as it
                    // is and the follower is tested next. Types 0, 0, 1 at points 4, 5, 6 leave
                    // the records at 5 and 6.
                    r.m_type = LcOgCrossing::eDISCARDED;
                    continue;
                }
            }
            expected = 1 - expected;
        } else {
            if (hasFollower && l[i + 1].m_index == r.m_index && l[i + 1].m_type == expected) {
                // After the swap r sits at i + 1 and has the type expected there, so the next step
                // meets it in turn.
                std::swap(l[i], l[i + 1]);
                expected = 1 - expected;
            } else
                r.m_type = LcOgCrossing::eDISCARDED;
        }
    }
    RemoveDiscarded(list);
}

void LcOgAttachmentPairing::ApplyEquivalence(std::vector<LcOgCrossing> *list) const
{
    if (!m_test)
        return;
    std::stable_sort(list->begin(), list->end(), [](const LcOgCrossing &a, const LcOgCrossing &b) {
        return a.m_parameter < b.m_parameter;
    });
    std::vector<LcOgCrossing> &l = *list;
    for (size_t i = 0; i + 1 < l.size(); ++i) {
        LcOgCrossing &a = l[i];
        LcOgCrossing &b = l[i + 1];
        if (a.m_type == LcOgCrossing::eDISCARDED || b.m_type == LcOgCrossing::eDISCARDED)
            continue;
        if (a.m_type != b.m_type || a.m_index != b.m_index)
            continue;
        // Asked in both directions, since the test may answer differently when its arguments
        // change places; the answer decides which record goes.
        if (m_test->Equivalent(a.m_edge, b.m_edge))
            b.m_type = LcOgCrossing::eDISCARDED;
        else if (m_test->Equivalent(b.m_edge, a.m_edge))
            a.m_type = LcOgCrossing::eDISCARDED;
    }
    RemoveDiscarded(list);
}

int LcOgAttachmentPairing::Pair(std::vector<LcOgCrossing> *a, std::vector<LcOgCrossing> *b) const
{
    if (a->size() < 2 || b->size() < 2) {
        a->clear();
        b->clear();
        return 1;
    }
    const int firstA = m_switch_a ? 1 : 0;
    const int firstB = m_switch_b ? 0 : 1;
    ApplyEquivalence(a);
    ApplyEquivalence(b);
    Order(a, firstA);
    Order(b, firstB);
    RemoveDegeneratePairs(a);
    RemoveDegeneratePairs(b);
    Complete(*a, b);
    // Runs on the extended b. The records just added there already have their partners in a, so
    // they are not sent back.
    Complete(*b, a);
    Order(a, firstA);
    Order(b, firstB);
    // An even list of types 1, 0, 1, 0 reads 0, 1, 0, 1 backwards, so the checks below hold for
    // either setting of the switches.
    if (m_switch_a)
        std::reverse(a->begin(), a->end());
    if (m_switch_b)
        std::reverse(b->begin(), b->end());

    // Every stretch needs both its ends: odd lists cannot be paired.
    if (a->size() != b->size() || a->size() % 2 != 0)
        return 0;
    if (!Alternates(*a, 0) || !Alternates(*b, 1))
        return 0;
    for (size_t i = 0; i < a->size(); ++i)
        if ((*a)[i].m_index != (*b)[i].m_index)
            return 0;
    return 1;
}
