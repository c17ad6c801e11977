// Archives of any content, in either form, holding rings of shared nodes
// whose successors are forward references, links back to open elements
// and references to elements that never come: nodes entered when their
// element begins, links resolved when the ring ends. No read outside a
// buffer, no hang, and every node the reader's table kept is freed once.
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcGrowBuffer.h"
#include "LcObjectReader.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "TkXmlTextParser.h"
#include "licrypto.h"
#include "lirlaio.h"

#include <cstdlib>
#include <vector>

namespace
{

constexpr LtNat32 kNode = 0x17001A, kRing = 0x17001B;

struct Node
{
    LtNat32 word = 0;
    RlArchiveValue link;
    bool linked = false;
};

long g_live = 0;

LtStatus BeginNode(LcElementFrame *element)
{
    auto *node = new Node;
    ++g_live;
    RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(node));
    if (RlArchiveElementShareNow(element, static_cast<int32_t>(kNode), node) != 0) {
        // Not a shared element: the node is the element's own until handed up.
        RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(node) | 1);
    }
    return 0;
}

LtStatus EndNode(LcElementFrame *element, LtStatus status)
{
    const intptr_t word = RlArchiveElementGetUserData(element);
    auto *node = reinterpret_cast<Node *>(word & ~intptr_t(1));
    if (!node)
        return status;
    if (LtData *w = RlArchiveElementGetAttribute(element, 1, 1))
        node->word = w->value.n32;
    if (LcValueRing *values = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *n = values->Head(); n; n = n->next)
            if (n->record.code == static_cast<int32_t>(kNode) &&
                (n->record.flags & RlArchiveValue::kFromReference) && !node->linked) {
                node->link = n->record;
                node->linked = true;
                n->record = RlArchiveValue{};
            }
    LtStatus handed = RlArchiveElementReturnValue(element, node);
    if (handed != 0 && (word & 1)) {
        delete node;
        --g_live;
    }
    return status | handed;
}

void FreeNode(RlArchiveValue *record)
{
    delete static_cast<Node *>(record->value);
    --g_live;
    record->value = nullptr;
}

LtStatus WriteNothing(LcWriter *, void *, LcTagAttributes *)
{
    return 2;
}

LtStatus BeginNothing(LcElementFrame *)
{
    return 0;
}

// Resolves every node and successor and walks each ring of successors as
// far as the ring's length, reading each node's word on the way.
LtStatus EndRing(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    std::vector<Node *> nodes;
    if (LcValueRing *values = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *n = values->Head(); n; n = n->next)
            if (n->record.code == static_cast<int32_t>(kNode)) {
                auto *node = static_cast<Node *>(RlArchiveElementResolve(element, &n->record));
                if (!node)
                    return 2;
                nodes.push_back(node);
            }
    LtNat32 sum = 0;
    for (Node *node : nodes) {
        Node *at = node;
        for (size_t i = 0; at && i < nodes.size(); ++i) {
            sum += at->word;
            at = at->linked ? static_cast<Node *>(RlArchiveElementResolve(element, &at->link)) : nullptr;
        }
    }
    return sum == 0xFFFFFFFF ? 2 : 0;
}

void FreeNothing(RlArchiveValue *record)
{
    record->value = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryCrypto);
        LiInstallModule(LiEntryRLAIO);
        LiSystemStart();
        TkXmlParserInstall();
        LcTagIntBase *node = RlArchiveUserTagRegister(kNode, "RenderStyleEntity", BeginNode, EndNode,
                                                      WriteNothing, FreeNode, nullptr, nullptr, nullptr);
        RlArchiveUserTagAddArg(node, 1, "word", 2);
        RlArchiveUserTagRegister(kRing, "Box", BeginNothing, EndRing, WriteNothing, FreeNothing, nullptr,
                                 nullptr, nullptr);
        return 1;
    }();
    (void)started;
    if (size > 0xFFFFFF)
        return 0;
    const int text = size > 0 && data[0] == '<';
    auto *source = new LcDataSourceMemory(text);
    source->Buffer()->Write(data, static_cast<LtNat32>(size));
    {
        LcObjectReader reader;
        if (reader.Start(source) == 0) {
            // Each run takes one top element; a bounded number of them.
            for (int i = 0; i < 8; ++i) {
                LtStatus status = reader.Run(nullptr);
                RlArchiveValue result = reader.TakeResult();
                const bool none = result.code == -1;
                LcValueRing::FreeValue(result);
                if ((status & 2) || none)
                    break;
            }
        }
    }
    source->Release();
    if (g_live != 0)
        std::abort();
    return 0;
}
