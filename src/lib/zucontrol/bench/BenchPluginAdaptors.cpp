// What an automation plug-in costs the kernel per item over 10,000 items,
// beside the plug-in a developer would write instead: a native kernel
// plug-in doing the same work. Two runs:
//   - a selection-tree tab: GetName and GetIcon of every root item, through
//     the adaptor's tree object calling a C++ automation tree object, beside
//     a native kernel tree answering from the same data;
//   - a property plug-in: ContentsProperties for every item, through the
//     property adaptor calling a C++ automation plug-in that makes one
//     property with the state's object factory and adds it, beside a native
//     property plug-in that appends the same property.
// Each prints items per second of both sides and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ItkOpSelectionTreeInterface.h"
#include "ItkPlugin.h"
#include "ItkPropertyPlugin.h"
#include "KernelComponents.h"
#include "adaptor/LcOieKinds.h"
#include "adaptor/LcOieSelectionTreeInterface.h"
#include "attribute/LcOaNat64Attribute.h"
#include "lock/LcOcomLockSet.h"
#include "name/LcOaName.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "property/LcOaPropertyVector.h"
#include "scene/LcOaGroup.h"
#include "tests/lock/LockTestState.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{

// Times two kinds of plug-in work, each through an adaptor over an automation object and then
// through a native kernel class, on the same model within each iteration. TablePlugin plays the
// automation side: calls arrive by dispatch id, are turned into a member name by its table, and
// reach a handler set with On. Model supplies the partition, path links and names both sides read.
// Each benchmark also tallies the answers and reports an error when the two sides' totals
// disagree. The model and the automation object are declared before the adaptor that uses them, so
// they outlive it.
constexpr int kItems = 10000;

using Clock = std::chrono::steady_clock;

// A C++ automation object answering the interfaces of its member tables by
// member name, as a plug-in built on the layer's tables does.
class TablePlugin
{
public:
    using Handler = std::function<HRESULT(VARIANT *args, unsigned count)>; // args last first
    explicit TablePlugin(std::vector<const LcAuMemberTable *> tables)
    {
        // One facet per table, in the order given. Main() hands out the first, so the list must
        // not be empty.
        for (const LcAuMemberTable *t : tables)
            m_facets.push_back(new Facet(this, t));
    }
    ~TablePlugin()
    {
        // The facets live exactly as long as this object, whatever references callers hold, so it
        // must outlive every adaptor built on it.
        for (Facet *f : m_facets)
            delete f;
    }
    // Setting a handler again for the same member replaces the earlier one.
    void On(const char *member, Handler h) { m_handlers[member] = std::move(h); }
    IDispatch *Main() { return m_facets.front(); }

private:
    struct Facet : IDispatch
    {
        Facet(TablePlugin *o, const LcAuMemberTable *t) : owner(o), table(t) {}
        HRESULT QueryInterface(REFIID iid, void **out) override
        {
            *out = nullptr;
            for (Facet *f : owner->m_facets)
                if (f->table->GetIID() == iid || iid == IID_IDispatch || iid == IID_IUnknown)
                    *out = f;
            if (iid != IID_IDispatch && iid != IID_IUnknown) {
                *out = nullptr;
                // Any other interface is matched exactly, so a caller holding one facet can reach
                // the other tables. The two base interfaces keep the answer from the loop above,
                // which is the same facet whichever one is asked.
                for (Facet *f : owner->m_facets)
                    if (f->table->GetIID() == iid)
                        *out = f;
            }
            return *out ? S_OK : E_NOINTERFACE;
        }
        // Fixed counts: nothing is tracked here, because TablePlugin's destructor alone ends a
        // facet's life.
        std::uint32_t AddRef() override { return 2; }
        std::uint32_t Release() override { return 1; }
        HRESULT GetIDsOfNames(const OLECHAR *const *n, unsigned c, DISPID *ids) override
        {
            return table->GetIDsOfNames(n, c, ids);
        }
        HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *p, VARIANT *result, EXCEPINFO *,
                       unsigned *) override
        {
            // The row depends on the call kind as well as the id, so the same id can be refused
            // for flags the table does not list.
            const LcAuMember *row = table->Find(id, flags);
            if (!row)
                return DISP_E_MEMBERNOTFOUND;
            // Handlers are shared by all facets and keyed by name alone, so a member of the same
            // name in two tables reaches the same handler.
            auto h = owner->m_handlers.find(std::string_view(row->name));
            // Members without a handler still succeed, so a benchmark sets only those it measures.
            // ObjectName alone gets a value; for the rest the result is left untouched.
            if (h == owner->m_handlers.end()) {
                if (std::strcmp(row->name, "ObjectName") == 0 && result) {
                    result->vt = VT_BSTR;
                    result->bstrVal = SysAllocString(u"Bench");
                }
                return S_OK;
            }
            // The result is not passed on, so handlers can answer only through their by-reference
            // arguments.
            return h->second(p->rgvarg, p->cArgs);
        }
        const LcAuMemberTable *GetTypeInfo() const override { return table; }
        TablePlugin *owner;
        const LcAuMemberTable *table;
    };
    std::vector<Facet *> m_facets;
    // Found by the member's name without making a string per call.
    std::map<std::string, Handler, std::less<>> m_handlers;
};

// 10,000 groups under one partition, each with one attribute.
struct Model
{
    // Declared first so that it is started before the partition is made and ended after the
    // destructor has let the partition go.
    benchmodel::KernelComponents components;
    LockTestState state;
    LcOaPartition *root = new LcOaPartition;
    // Borrowed from the partition's path tree, so valid only while root is held.
    std::vector<const LcOaPathLink *> links;
    std::vector<std::u16string> names;
    Model()
    {
        root->Ref();
        for (int i = 0; i < kItems; ++i) {
            auto *g = new LcOaGroup;
            // Gives GetAttribute(0) something to return for every item in the property benchmark.
            g->AddAttribute(new LcOaNat64Attribute(static_cast<unsigned long long>(i)));
            root->AddChild(g);
            names.push_back(u"Item " + std::u16string(std::to_string(i).begin(), std::to_string(i).end()));
        }
        // Comes after the last AddChild, because the links gathered next are read from the paths
        // of the finished tree.
        root->BuildRunPaths();
        for (const LcOaPathLink *c = root->GetRootLink()->GetFirstChild(); c; c = c->GetNextSibling())
            links.push_back(c);
        InstallLockSet(&state);
    }
    ~Model() { root->Unref(); }
};

// The native peer of the tree: the same names and icons from the same data.
class NativeTree : public LcOpSelectionTreeInterface
{
public:
    // Keeps a reference, not a copy, so the names must outlive the tree.
    explicit NativeTree(const std::vector<std::u16string> &names) : m_names(names) {}
    void Notify(unsigned, Access) override {}
    int GetNumRootChildren() override { return static_cast<int>(m_names.size()); }
    int GetNumChildren(const LcUInt32Vector &, void *) override { return 0; }
    void GetSelection(const LcUInt32Vector &, void *, LcOpSelection *) override {}
    void GetName(const LcUInt32Vector &path, void *, LcUWideStringBuffer *out) override
    {
        out->SetString(reinterpret_cast<const unsigned short *>(m_names[path[0]].c_str()));
    }
    // The same rule as the iGetIcon handler, as the totals must agree: item 27 gives icon 7 on
    // both sides.
    Icon GetIcon(const LcUInt32Vector &path, void *) override { return static_cast<Icon>(path[0] % 10); }

private:
    const std::vector<std::u16string> &m_names;
};

void SelectionTreeTab(benchmark::State &state)
{
    Model model;
    TablePlugin object({&kItkOpSelectionTreeInterfaceTable});
    // The index comes from the user handle rather than the path, which works because the timed
    // loop passes the item's number as its handle. The old string is freed before the slot is
    // overwritten, or it would leak on every call.
    object.On("iGetName", [&](VARIANT *a, unsigned) {
        // (path, user_handle, [out] txt_name), last first.
        SysFreeString(*a[0].pbstrVal);
        *a[0].pbstrVal =
            SysAllocString(reinterpret_cast<const OLECHAR *>(model.names[std::size_t(a[1].lVal)].c_str()));
        return S_OK;
    });
    object.On("iGetIcon", [](VARIANT *a, unsigned) {
        *a[0].plVal = a[1].lVal % 10;
        return S_OK;
    });
    LcOieSelectionTreeInterface adapted(&model.state, LcOieSelectionTreePlugin::kMaskWithoutSelection,
                                        object.Main());
    NativeTree native(model.names);
    double adaptedNs = 0, nativeNs = 0;
    std::size_t check = 0;
    LcUInt32Vector path;
    path.PushBack(0);
    LcUWideStringBuffer name;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kItems; ++i) {
            path[0] = i;
            void *handle = reinterpret_cast<void *>(static_cast<std::uintptr_t>(i));
            adapted.GetName(path, handle, &name);
            // Adds name length plus icon here and takes the native figures off below, so agreement
            // ends at zero: length 7 and icon 7 add 14, then remove 14. Unsigned wrap-around does
            // no harm. Totals are compared, not the text itself.
            check += static_cast<std::size_t>(name.GetLength() + adapted.GetIcon(path, handle));
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kItems; ++i) {
            path[0] = i;
            native.GetName(path, nullptr, &name);
            check -= static_cast<std::size_t>(name.GetLength() + native.GetIcon(path, nullptr));
        }
        const auto t2 = Clock::now();
        adaptedNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        nativeNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    if (check != 0)
        state.SkipWithError("the adaptor's answers differ from the native tree's");
    const double items = static_cast<double>(kItems) * static_cast<double>(state.iterations());
    state.counters["adaptor_items_per_s"] = items / (adaptedNs * 1e-9);
    state.counters["native_items_per_s"] = items / (nativeNs * 1e-9);
    // Time over time, so 5 means the adaptor took five times as long as the native tree.
    state.counters["ratio"] = nativeNs > 0 ? adaptedNs / nativeNs : 0;
}

// The native peer of the property plug-in.
class NativeProps : public LcOpPropertyPlugin
{
public:
    NativeProps()
        : LcOpPropertyPlugin(eCAP_PROPERTY_TEXT, "native_props", 1),
          m_name(new LcOaName("bench_prop", reinterpret_cast<const unsigned short *>(u"Bench prop")))
    {
        // Held for the plug-in's whole life, so every item shares one name and no name is made
        // inside the timed loop.
        m_name->Ref();
    }
    ~NativeProps() override { m_name->Unref(); }

protected:
    int IHandlesAttribute(const LcOaAttribute *, const LcOaPathLink *, LcOpState *) override { return 2; }
    void IContentsProperties(LcOaPropertyVector *props, const LcOaAttribute *, const LcOaPathLink *path,
                             LcOpState *, int &) override
    {
        // Each link passed in the loop is non-null, so the value is 1, the same as the automation
        // handler sets.
        props->AddInt32(m_name, path ? 1 : 0);
    }

private:
    LcOaName *m_name;
};

void PropertyContents(benchmark::State &state)
{
    Model model;
    TablePlugin object({&kItkPluginTable, &kItkPropertyPluginTable});
    // Kept outside the handler so that each name is looked up once and later calls reuse the id.
    // This relies on every object passed for a given member using the same id.
    DISPID factory = DISPID_UNKNOWN, nameId = DISPID_UNKNOWN, valueId = DISPID_UNKNOWN,
           addId = DISPID_UNKNOWN;
    object.On("iContentsProperties", [&](VARIANT *a, unsigned) {
        // (attrib, path, State, [in][out] bShowSheet, display_props), last first.
        IDispatch *props = a[0].pdispVal;
        IDispatch *st = a[2].pdispVal;
        auto id = [](IDispatch *o, const char16_t *n, DISPID *cache) {
            if (*cache == DISPID_UNKNOWN) {
                const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(n)};
                o->GetIDsOfNames(names, 1, cache);
            }
            return *cache;
        };
        LcAuVariant type = LcAuVariant::I4(20);
        DISPPARAMS one = {&type, nullptr, 1, 0};
        LcAuVariant made;
        st->Invoke(id(st, u"ObjectFactory", &factory), DISPATCH_METHOD, &one, &made, nullptr, nullptr);
        IDispatch *p = nullptr;
        // The reference gained here passes to the item variant below, so p has no Release of its
        // own.
        made.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&p));
        // Automation requires a property put to name its value argument with this id, hence one
        // argument and one named argument in both puts.
        DISPID put = DISPID_PROPERTYPUT;
        LcAuVariant name = LcAuVariant::Str("bench_prop");
        DISPPARAMS setName = {&name, &put, 1, 1};
        p->Invoke(id(p, u"name", &nameId), DISPATCH_PROPERTYPUT, &setName, nullptr, nullptr, nullptr);
        LcAuVariant value = LcAuVariant::I4(1);
        DISPPARAMS setValue = {&value, &put, 1, 1};
        p->Invoke(id(p, u"value", &valueId), DISPATCH_PROPERTYPUT, &setValue, nullptr, nullptr, nullptr);
        LcAuVariant item;
        item.vt = VT_DISPATCH;
        item.pdispVal = p;
        DISPPARAMS add = {&item, nullptr, 1, 0};
        LcAuVariant ignored;
        props->Invoke(id(props, u"Add", &addId), DISPATCH_METHOD, &add, &ignored, nullptr, nullptr);
        return S_OK;
    });
    LcOieAdaptor *adaptor = LcOieAdaptor::CreateFromAutomation(object.Main());
    auto *adapted = static_cast<LcOpPropertyPlugin *>(adaptor->GetKernelPlugin());
    NativeProps native;
    double adaptedNs = 0, nativeNs = 0;
    long long adaptedCount = 0, nativeCount = 0;
    LcOaPropertyVector props;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const LcOaPathLink *link : model.links) {
            // Without the clear, Size() would count earlier items again: three items with one
            // property each would add 1+2+3=6 instead of 3.
            props.Clear();
            // Passed by reference and open to change by the plug-in, so each item starts from a
            // fresh value.
            int sheet = 1;
            adapted->ContentsProperties(&props, link->GetNode()->GetAttribute(0), link, &model.state, sheet);
            adaptedCount += props.Size();
        }
        const auto t1 = Clock::now();
        for (const LcOaPathLink *link : model.links) {
            props.Clear();
            int sheet = 1;
            native.ContentsProperties(&props, link->GetNode()->GetAttribute(0), link, &model.state, sheet);
            nativeCount += props.Size();
        }
        const auto t2 = Clock::now();
        adaptedNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        nativeNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Compares how many properties were added, not their names or values.
    if (adaptedCount != nativeCount)
        state.SkipWithError("the adaptor added a different number of properties");
    // Done while the automation object is still alive, since that object is a local destroyed only
    // on return.
    delete adapted;
    const double items = static_cast<double>(kItems) * static_cast<double>(state.iterations());
    state.counters["adaptor_items_per_s"] = items / (adaptedNs * 1e-9);
    state.counters["native_items_per_s"] = items / (nativeNs * 1e-9);
    state.counters["ratio"] = nativeNs > 0 ? adaptedNs / nativeNs : 0;
}

} // namespace

BENCHMARK(SelectionTreeTab)->Unit(benchmark::kMillisecond);
BENCHMARK(PropertyContents)->Unit(benchmark::kMillisecond);
