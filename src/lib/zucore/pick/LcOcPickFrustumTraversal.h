#pragma once
// LcOcPickFrustumTraversal: finds what lies under a pick frustum (a frustum
// through a few pixels of the view). Nodes are culled against the frustum
// and, once something is picked, by their distance; the shapes test their
// primitives and report the nearest hit.
#include "pick/LcLPickFrustum3f.h"
#include "pick/LcOcPickTraversal.h"

class LcOcPickFrustumTraversal : public LcOcPickTraversal
{
public:
    explicit LcOcPickFrustumTraversal(LcOcContext *context);
    ~LcOcPickFrustumTraversal() override;
    LcOcPickFrustumTraversal(const LcOcPickFrustumTraversal &) = default;
    LcOcPickFrustumTraversal &operator=(const LcOcPickFrustumTraversal &) = default;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    void SetFrustum(const LcLPickFrustum3f &f) { m_frustum = f; }
    const LcLPickFrustum3f &GetFrustum() const { return m_frustum; }
    void SetPickBits(int v) { m_pick_bits = v; }
    int GetPickBits() const { return m_pick_bits; }
    // What the pick test found for the picked shape's primitive (the
    // result bits of LcLPickFrustumContext3f: the edge or vertex the point
    // lies on, 0x80 when the primitive lies wholly inside); set by the
    // shape that reports the hit, 0 after a pick that hit nothing.
    void SetResultBits(int v) { m_result_bits = v; }
    int GetResultBits() const { return m_result_bits; }
    // Asks the shapes to report only what lies wholly inside the frustum
    // (window selection).
    void SetContainedOnly(int v) { m_contained_only = v; }
    int IsContainedOnly() const { return m_contained_only; }

    // 1 when the node or shape cannot hold a hit (outside the frustum, not
    // shown by the render view, or beyond the nearest hit so far).
    int CanCull(LcOcTraversable *node);
    int CanCull(LcOcShape *shape);

protected:
    void StartPick(LcOcTraversable *root) override;

private:
    int CanCullBox(const LcLBox3f &box);

    static LcUComponent m_component;

    LcLPickFrustum3f m_frustum;
    int m_pick_bits;
    int m_result_bits;
    int m_contained_only;
};
