// LcOgAttachmentPairing: puts two lists of crossings of one isocurve (list A
// on its positive side, list B on its negative side) into matching order, so
// that records i and i+1 of each list bound one stretch of the isocurve
// inside the loop and A[i], B[i] meet at the same point.
//
// By default list A runs 0, 1, 0, 1 ... and list B 1, 0, 1, 0 ...; the two
// switches start A with type 1 and B with type 0 instead, and reverse the
// corresponding list after ordering. An optional equivalence test drops one
// of two neighbouring records of the same type at the same point.
#pragma once

#include <vector>

#include "brep/LcOgCrossing.h"

class LcOgAttachmentPairing
{
public:
    // Decides whether two edges at one point stand for the same crossing.
    class Equivalence
    {
    public:
        virtual ~Equivalence() = default;
        virtual int Equivalent(void *first, void *second) const = 0;
    };

    LcOgAttachmentPairing(int switchA = 0, int switchB = 0, const Equivalence *test = nullptr)
        : m_switch_a(switchA), m_switch_b(switchB), m_test(test)
    {}

    // 1 when the lists can be paired (both are then in matching order; lists
    // of fewer than two records are emptied and accepted), 0 otherwise.
    int Pair(std::vector<LcOgCrossing> *a, std::vector<LcOgCrossing> *b) const;

    // Sorts by isocurve parameter and walks the records expecting
    // alternating types from `firstType`, swapping or discarding records out
    // of turn; discarded records are removed.
    static void Order(std::vector<LcOgCrossing> *list, int firstType);

private:
    void ApplyEquivalence(std::vector<LcOgCrossing> *list) const;

    int m_switch_a;
    int m_switch_b;
    const Equivalence *m_test;
};
