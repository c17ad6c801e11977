/*
 * Does the kernel-side work behind the node wrapper templates, so names, boxes and collections are
 * handled in one place for the wrapper classes that share them. Reading members first pass their
 * node through Read, which throws on a bad lock or a missing node; the name and box helpers then
 * use the node without checking it again. Collections take another road: they get the raw kernel
 * pointer and report a missing node as an E_FAIL result. Strings leave as newly allocated BSTRs
 * that the receiver frees.
 */
#include "scene/tkOaNode.h"

#include <new>
#include <string>

#include "name/LcOaName.h"
#include "convert/LcOcomValueConvert.h"
#include "fragment/tkNodeFragsColl.h"
#include "scene/tkNodeAttributesColl.h"
#include "scene/tkNodeNodesColl.h"
#include "string/LcUWideStringBuffer.h"
#include "values/tkLBox3f.h"

namespace
{
const unsigned short kEmpty[] = {0};

BSTR Text(const unsigned short *text)
{
    // SysAllocString answers null for a null source as well as for lack of memory. With the empty
    // string put in first, a null result can only mean that memory ran out.
    BSTR b = SysAllocString(text ? text : kEmpty);
    if (!b)
        throw std::bad_alloc();
    return b;
}

// Hands a new collection out: the caller holds it whatever the fill gives.
template <class Coll>
HRESULT HandOut(LcOaNode *node, const LcOcomLockRef &lock, IDispatch **result)
{
    if (!node || !result)
        return E_FAIL;
    Coll *coll = nullptr;
    if (Coll::CreateInstance(&coll) != S_OK)
        return E_FAIL;
    *result = coll;
    return coll->Attach(node, lock);
}
} // namespace

namespace tkNodeMembers
{
LcOaNode *Read(const LcOaNode *node, const LcOcomLockRef &lock)
{
    lock.Check(LcOcomLock::eCHECK_READ);
    if (!node)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return const_cast<LcOaNode *>(node);
}

BSTR UserName(const LcOaSceneBase *object)
{
    return Text(object->GetUserNameEx());
}

// An object without a class name of its own answers its class's names: the
// registry's type name and the text users read for it.
BSTR ClassUserName(const LcOaSceneBase *object)
{
    LcUWideStringBuffer name;
    object->GetClassDisplayName(&name);
    return Text(name.GetString());
}

BSTR ClassName(const LcOaSceneBase *object)
{
    const LcOaName *name = object->GetClassNameEx();
    const char *internal = name ? name->GetInternalName() : object->GetClassNameA();
    BSTR b = nullptr;
    // A missing or empty name, and one that fails the conversion below, is answered as an empty
    // BSTR and not as an error.
    if (!internal || !*internal)
        return Text(nullptr);
    if (!LcAuUtf8ToBstr(internal, std::char_traits<char>::length(internal), &b))
        return Text(nullptr);
    return b;
}

void SetUserName(LcOaSceneBase *object, BSTR name)
{
    // A null BSTR is a valid empty string in automation, so it is passed on as empty text.
    object->SetUserNameEx(name ? name : kEmpty);
}

void Rename(LcOaSceneBase *object, const LcOcomLockRef &lock, BSTR className, BSTR classUserName)
{
    std::string internal;
    if (className && !LcAuBstrToUtf8(className, &internal))
        throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
    // The two names treat emptiness differently: a null user name becomes empty text, while an
    // empty internal name becomes a null pointer. A call with class name "" and user name "Door"
    // therefore looks up "Door" with no internal name.
    LcOaName *name = FindStateName(lock.GetState(), classUserName ? classUserName : kEmpty,
                                   internal.empty() ? nullptr : internal.c_str());
    if (!name)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    object->SetClassNameEx(name);
}

IDispatch *BoundingBox(const LcOaNode *node, const LcOcomLockRef &lock, VARIANT_BOOL ignoreHidden,
                       VARIANT_BOOL applyTransform)
{
    // Only VARIANT_TRUE counts as true.
    LcLBox3f *box = new (std::nothrow)
        LcLBox3f(node->BoundingBox(ignoreHidden == VARIANT_TRUE, applyTransform == VARIANT_TRUE));
    tkLBox3f *w = nullptr;
    if (!box || tkLBox3f::CreateInstance(&w) != S_OK) {
        // Until Attach the box belongs to this function, so a failed wrapper must free it here;
        // deleting null does nothing.
        delete box;
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    // The box is the script's own: it outlives a scene reset.
    w->Attach(box, lock.PermanentLockRef(), true);
    return static_cast<ItkLBox3f *>(w);
}

HRESULT Attributes(LcOaNode *node, const LcOcomLockRef &lock, IDispatch **result)
{
    return HandOut<tkNodeAttributesColl>(node, lock, result);
}

HRESULT Children(LcOaNode *node, const LcOcomLockRef &lock, IDispatch **result)
{
    return HandOut<tkNodeNodesColl>(node, lock, result);
}
HRESULT Fragments(LcOaNode *node, const LcOcomLockRef &lock, IDispatch **result)
{
    if (!node || !result)
        return E_FAIL;
    return tkNodeFragsColl::OfNode(node, lock, result);
}
} // namespace tkNodeMembers
