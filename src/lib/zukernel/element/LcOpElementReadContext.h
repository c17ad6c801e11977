// LcOpElementReadContext: the context of an element read, the mirror of
// LcOpElementWriteContext.
//
// The implicit paths a read resolves share one list of the groups' children
// by name (LcOaImplicitChildNames), owned by the context and dropped with
// it: a group is listed once for every stored path of the read that has to
// search it. Copies of a context, and contexts told to, share the list.
#pragma once

#include <cstdint>
#include <memory>

#include "element/LcOpElementStreamContextT.h"
#include "path/LcOaBasePath.h"

class LcOaBase;
class LcOaFragment;
class LcOaImplicitChildNames;
class LcOaNode;
class LcOaPathLink;
class LcOaTempPath;
class LcUReadStream;
class ZuglNode;

class LcOpElementReadContext : public LcOpElementStreamContextT<LcUReadStream>
{
public:
    LcOpElementReadContext(LcUReadStream *stream, Action action, LcOpState *state, LcOaPartition *partition,
                           const LcOpSceneProps *props);
    LcOpElementReadContext(const LcOpElementReadContext &other) = default;
    LcOpElementReadContext &operator=(const LcOpElementReadContext &other) = default;
    ~LcOpElementReadContext() override;

    // Reads an object the element refers to by number; none.
    virtual LcOaBase *ReadBase(unsigned number);
    virtual ZuglNode *ReadOgl(unsigned number);

    static LcOpElementReadContext *GetStreamContext(LcUReadStream *stream);

    // The link read through the path-link map; none when unreadable.
    const LcOaPathLink *ReadPath();
    // The last node of an implicit path relative to the root partition,
    // none when the path does not resolve.
    LcOaNode *ReadNodeImplicit();
    // The fragment at the read position of the read path's fragment link,
    // none when the path does not resolve or the position is out of range.
    LcOaFragment *ReadFragImplicit();
    // Reads an implicit path (its count first) relative to root into out,
    // searching with the list of child names of this read; the verdict, and
    // the probes the search spent through probes when given.
    LcOaBasePath::ImplicitMatch ReadPathImplicit(LcOaNode *root, LcOaTempPath *out,
                                                 std::int64_t *probes = nullptr);

    // The list of child names of this read.
    LcOaImplicitChildNames *GetImplicitChildNames() const { return m_child_names.get(); }
    // Makes this context use the list of other, as a read nested in another
    // (a packed copy read from its own stream) does.
    void ShareImplicitChildNames(const LcOpElementReadContext &other) { m_child_names = other.m_child_names; }

private:
    std::shared_ptr<LcOaImplicitChildNames> m_child_names;
};
