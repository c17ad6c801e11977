// LcOaPartition: the root group of a loaded model. This is the part of the
// partition that the scene graph stands on: it unfolds its graph into run
// paths (one path link per instance, fragment paths for geometry nodes,
// each node's instances chained in depth-first order), drops them, deletes
// the links of a child that a group removes, and passes every notification
// it receives to the sensors that target it.
//
// Run paths deeper than kMaxRunPathDepth links are refused, which also
// bounds every walk that climbs the links (notification, instance
// transforms).
#pragma once

#include <vector>

#include "scene/LcOaGroup.h"

class LcOaSensor;

class LcOaPartition : public LcOaGroup
{
public:
    // The deepest instance a partition unfolds, in links from the partition.
    static constexpr int kMaxRunPathDepth = 512;

    LcOaPartition();
    ~LcOaPartition() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // Tells the sensors first, then notifies as a node does.
    void Notify(unsigned int flags) override;

    // Builds the run paths afresh: 1 when built, 0 when some instance would
    // be deeper than kMaxRunPathDepth (no run paths then).
    int BuildRunPaths();
    // Deletes every link and empties every node's instance chain.
    void DropRunPaths();
    int HasRunPaths() const { return m_root_link != nullptr; }
    LcOaPathLink *GetRootLink() const { return m_root_link; }
    // Before group removes child: deletes the link subtree of child's first
    // link below every instance of group.
    void PreRemove(LcOaGroup *group, LcOaNode *child);

    // Paged properties: this partition keeps none, so nodes below it find
    // no reader and their unloaded entries stay null.
    int HasPropsReader() const { return 0; }
    void LoadPropsFor(LcOaNode *) {}

    // The sensors that target this partition (not counted).
    void AddOwner(LcOaSensor *sensor);
    void RemoveOwner(LcOaSensor *sensor);
    int GetNumOwners() const { return (int)m_owners.size(); }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

private:
    // Deletes link and its subtree, taking each link out of its node's
    // instance chain.
    static void DeleteLinkTree(LcOaPathLink *link);

    LcOaPathLink *m_root_link = nullptr;
    std::vector<LcOaSensor *> m_owners;
};
