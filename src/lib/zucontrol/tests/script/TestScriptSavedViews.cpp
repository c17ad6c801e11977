// A script listing the review's saved views through m_state sees the same
// names in the same order as a C++ host walking the same automation objects,
// and as the kernel's own tree: folders and animations in place, their
// views below them, names outside ASCII and names that repeat included.
#include <string>
#include <vector>

#include "ScriptStateKit.h"
#include "standard/LcOpSavedViewsElement.h"
#include "views/LcOpGroupView.h"

using namespace scripttest;
using namespace statetest;

namespace
{

// Object factory types of the saved views.
constexpr int kFolder = 10, kView = 11, kAnimation = 6, kCut = 9;

// Builds a tree of saved views through automation calls and reads it back in two ways: HostWalk
// through IDispatch, KernelWalk straight from the kernel's objects. Both write the same
// "<depth>:<name>" lines, so one expected list serves for both walks and for the script's listing.
class ScriptSavedViews : public ScriptStateParserFixture
{
protected:
    // A new saved view of factory type `type` named `name`, added to the
    // collection `into`; the view.
    LcAuPtr<IDispatch> Add(IDispatch *into, int type, const char *name)
    {
        LcAuPtr<IDispatch> view =
            AsDispatch(InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(type)}).value);
        // EXPECT rather than ASSERT, because an ASSERT can't be used in a function that returns a
        // value. The empty pointer goes back to the caller instead.
        EXPECT_TRUE(view) << name;
        if (!view)
            return view;
        EXPECT_EQ(InvokeName(view.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(name)}).hr, S_OK);
        EXPECT_EQ(InvokeName(into, "Add", DISPATCH_METHOD, {Dispatch(view.Get())}).hr, S_OK) << name;
        // The returned object must still reach the view inside the collection: the test calls
        // SavedViews on it and expects what it adds there to show up in the walks.
        return view;
    }
    LcAuPtr<IDispatch> Views(IDispatch *owner)
    {
        return AsDispatch(InvokeName(owner, "SavedViews", DISPATCH_METHOD).value);
    }

    // The C++ host's walk: "<depth>:<name>" for every view, depth first.
    void HostWalk(IDispatch *views, int depth, std::vector<std::string> *out)
    {
        const std::int32_t n = InvokeName(views, "Count", DISPATCH_PROPERTYGET).value.lVal;
        // Item counts from 1 up to and including Count, unlike the kernel's GetChild below, which
        // counts from 0.
        for (std::int32_t i = 1; i <= n; ++i) {
            LcAuPtr<IDispatch> view =
                AsDispatch(InvokeName(views, "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}).value);
            ASSERT_TRUE(view);
            out->push_back(
                std::to_string(depth) + ":" +
                LcAuNarrowBstr(InvokeName(view.Get(), "name", DISPATCH_PROPERTYGET).value.bstrVal));
            // Whether to go down is decided by the member, not the type: a view that has no
            // SavedViews name is a leaf. The temporary collection lives until the recursive call
            // returns.
            if (IdOf(view.Get(), "SavedViews") != DISPID_UNKNOWN)
                HostWalk(Views(view.Get()).Get(), depth + 1, out);
        }
    }
    // The kernel's own tree, the same way.
    static void KernelWalk(const LcOpGroupView &group, int depth, std::vector<std::string> *out)
    {
        for (int i = 0; i < group.GetNumChildren(); ++i) {
            const LcOpSavedView *view = group.GetChild(i);
            const char16_t *name = reinterpret_cast<const char16_t *>(view->GetName());
            std::string utf8;
            // A view without a name is listed with an empty one. The BSTR is only needed for the
            // conversion, which fills utf8, so it is freed straight after.
            BSTR text = SysAllocString(name ? name : u"");
            LcAuBstrToUtf8(text, &utf8);
            SysFreeString(text);
            out->push_back(std::to_string(depth) + ":" + utf8);
            // The cast is valid only behind IsGroupView. Animations must pass this check too, or
            // the "2:Bild 1" lines would be lacking here.
            if (view->IsGroupView())
                KernelWalk(*static_cast<const LcOpGroupView *>(view), depth + 1, out);
        }
    }
};

TEST_F(ScriptSavedViews, AScriptListsTheSameNamesInTheSameOrderAsTheHost)
{
    LcAuPtr<IDispatch> root = Views(State());
    ASSERT_TRUE(root);
    Add(root.Get(), kView, "Zugang Nord");
    LcAuPtr<IDispatch> folder = Add(root.Get(), kFolder, "Übersicht");
    LcAuPtr<IDispatch> inFolder = Views(folder.Get());
    Add(inFolder.Get(), kView, "Pumpe 2");
    LcAuPtr<IDispatch> flight = Add(inFolder.Get(), kAnimation, "Rundflug");
    LcAuPtr<IDispatch> frames = Views(flight.Get());
    Add(frames.Get(), kView, "Bild 1");
    Add(frames.Get(), kView, "Bild 1");
    // Added to the folder after the animation got its frames, so each walk has to come back from
    // depth 2 to depth 1 before it lists this one.
    Add(inFolder.Get(), kCut, "北側の断面");
    Add(root.Get(), kView, "Achse A");
    Add(root.Get(), kFolder, "leer");

    std::vector<std::string> host;
    HostWalk(root.Get(), 0, &host);
    const std::vector<std::string> expected = {"0:Zugang Nord", "0:Übersicht", "1:Pumpe 2",
                                               "1:Rundflug",    "2:Bild 1",    "2:Bild 1",
                                               "1:北側の断面",  "0:Achse A",   "0:leer"};
    EXPECT_EQ(host, expected);
    std::vector<std::string> kernel;
    const auto *element = LcOpSavedViewsElement::Get(m_kernel.get());
    ASSERT_NE(element, nullptr);
    KernelWalk(element->Get(), 0, &kernel);
    EXPECT_EQ(kernel, expected);

    // Unlike HostWalk, the script picks the views to enter by ObjectName. Only names is global,
    // since the test reads it from outside. In the raw string '\n' reaches Lua as an escape, which
    // Lua turns into the line break.
    ASSERT_EQ(m_parser->LoadScript(Text(R"(
        local lines = {}
        local function walk(views, depth)
            for i = 1, views.Count do
                local view = views:Item(i)
                lines[#lines + 1] = depth .. ':' .. view.name
                if view.ObjectName == 'tkOpFolderView' or view.ObjectName == 'tkOpAnimView' then
                    walk(view:SavedViews(), depth + 1)
                end
            end
        end
        walk(m_state:SavedViews(), 0)
        names = table.concat(lines, '\n')
    )")),
              S_OK);
    ASSERT_EQ(m_parser->Run(), S_OK);
    EXPECT_TRUE(m_errors.m_got.empty());
    LcAuPtr<IDispatch> globals;
    ASSERT_EQ(m_parser->GetScriptDispatch(nullptr, globals.Out()), S_OK);
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(u"names")};
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(globals->GetIDsOfNames(names, 1, &id), S_OK);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    LcAuVariant listed;
    ASSERT_EQ(globals->Invoke(id, DISPATCH_PROPERTYGET, &none, &listed, nullptr, nullptr), S_OK);
    ASSERT_EQ(listed.vt, VT_BSTR);
    std::string joined;
    // The separator goes before each name but the first, as table.concat does it: nine names,
    // eight line breaks, none at the end.
    for (std::size_t i = 0; i < expected.size(); ++i)
        joined += (i ? "\n" : "") + expected[i];
    EXPECT_EQ(LcAuNarrowBstr(listed.bstrVal), joined);
}

} // namespace
