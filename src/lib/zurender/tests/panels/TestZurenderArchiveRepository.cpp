// The archive repository over real archive files written by the kit's own
// writer: the user archive made from its template once, stock archives of
// the kit's data library, the panels' numbered entries, imports, deletes
// and saves, and damaged archive files among good ones.
#include "ArchiveTestKit.h"

#include "panels/ZurenderArchiveFilter.h"
#include "panels/ZurenderArchiveRepository.h"
#include "registry/LcUSysRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>

using namespace archivetest;
using F = ZurenderArchiveFilter;

namespace
{

// Each list goes to FillArchiveDirectory with its length typed by hand (1, 3, 1 and 1 in these
// tests), so a type added here needs the count changed at each call. kScenery also holds the
// render style type, so render style folders show up under scenery as well as in the render panel.
constexpr int kMaterials[] = {F::eMATERIAL};
constexpr int kScenery[] = {F::eBACKGROUND, F::eFOREGROUND, F::eRENDER_STYLE};
constexpr int kRender[] = {F::eRENDER_STYLE};
constexpr int kLights[] = {F::eLIGHTING};

// The status of the call is not looked at. The link starts at 0, so a call that writes nothing
// reads as 0 rather than as a stray value.
LtNat32 LinkType(_LtEntity *e)
{
    LtNat32 link = 0;
    LiEntityGetType(e, &link);
    return link;
}

// Gives -1 when the file cannot be examined, so a missing file cannot pass for the old time that a
// test stamps on it.
long MTime(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_mtime : -1;
}

// The names of the children, sorted.
std::string Names(_LtEntity *entity)
{
    std::vector<std::string> names;
    for (_LtEntity *child : Children(entity))
        names.push_back(F::Name(child));
    // Sorting makes the expected texts independent of the order in which archives were found or
    // children added. It also means that a comparison of Names shows which children there are, not
    // where they stand.
    std::sort(names.begin(), names.end());
    std::string text;
    // The comma goes in front of a name once the text holds something: Steel and Oak give
    // "Oak,Steel", and no children give an empty text, which the tests show as "[]".
    for (const std::string &name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// Looks at direct children only and gives the first with exactly this name, or null. Deeper
// folders are reached by nesting calls, as in Named(Named(scenery, "Stock Scenery"),
// "Backgrounds"). The child still belongs to the entity, so the tests destroy the directory and
// not what is found here.
_LtEntity *Named(_LtEntity *entity, const std::string &name)
{
    for (_LtEntity *child : Children(entity))
        if (F::Name(child) == name)
            return child;
    return nullptr;
}

} // namespace

// Two repositories are built one after the other over the same folders: the first has to make the
// user archive, the second has to find it and leave it alone.
TEST(ZurenderArchiveRepository, UserArchiveIsCopiedFromTheTemplateOnce)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        // A setup step that fails returns its own text, so the comparison at the end fails and its
        // message names the step that went wrong.
        const std::string templ = f.module + "/user_archive_template.rla";
        if (!TemplateArchive(templ))
            return std::string("no template");
        // The asterisks are literal characters of the file name. The path goes to file calls and
        // not through a shell, so nothing expands them.
        const std::string user = f.user + "/*USER*.rla";
        std::string out;
        {
            // The inner block ends this repository before the file's time is changed, so what the
            // second one knows of the user archive has to come from the disk.
            ZurenderArchiveRepository repository;
            _LtEntity *r = repository.BuildRepository();
            out += std::string(IsFile(user) ? "made" : "missing") +
                   (Bytes(user) == Bytes(templ) ? " same" : " differs");
            out += " [" + Names(r) + "]";
            out += repository.GetUserArchivePath() == user ? " path" : " wrong path";
            _LtEntity *archive = Named(r, "*USER*");
            const std::string *file = archive ? repository.FindArchiveFile(archive) : nullptr;
            out += file && *file == user ? " remembered" : " forgotten";
        }
        // Dates the file far back. A second copy of the template would have the same bytes and go
        // unnoticed in a comparison of content, but it would set a current time in place of
        // 1000000.
        struct utimbuf old = {1000000, 1000000};
        utime(user.c_str(), &old);
        {
            ZurenderArchiveRepository repository;
            _LtEntity *r = repository.BuildRepository();
            out += " | mtime " + std::to_string(MTime(user)) + " [" + Names(r) + "]";
            _LtEntity *archive = Named(r, "*USER*");
            out += archive && repository.FindArchiveFile(archive) ? " remembered" : " forgotten";
        }
        return out;
    });
    EXPECT_EQ(text, "made same [*USER*] path remembered | mtime 1000000 [*USER*] remembered");
}

// The template is present, so a copy could be made. The archive already standing at the user path
// is named Mine inside, unlike the template's *USER*, so the list of names shows which content was
// opened, besides the comparison of bytes.
TEST(ZurenderArchiveRepository, ExistingUserArchiveIsNeverOverwritten)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        if (!TemplateArchive(f.module + "/user_archive_template.rla"))
            return std::string("no template");
        const std::string user = f.user + "/*USER*.rla";
        if (!StockArchive(user, "Mine"))
            return std::string("no archive");
        const std::string before = Bytes(user);
        ZurenderArchiveRepository repository;
        _LtEntity *r = repository.BuildRepository();
        return std::string(Bytes(user) == before ? "kept" : "overwritten") + " [" + Names(r) + "]";
    });
    EXPECT_EQ(text, "kept [Mine]");
}

// Entries are numbered over the whole sheet in the order the panels are
// filled (materials, scenery, render, lights); a read-only archive's entry
// is a kit archive wrapping a reference, a writable one's a reference to
// the folder itself, so that its content can be edited in place.
TEST(ZurenderArchiveRepository, EntriesAreNumberedOverThePanelsAndWrapReadOnlyArchives)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        if (!TemplateArchive(f.module + "/user_archive_template.rla"))
            return std::string("no template");
        const std::string stock = f.library + "/stock.rla";
        if (!StockArchive(stock, "Stock"))
            return std::string("no archive");
        // Taking away the write permission is what makes this archive a read-only one, and it has
        // to happen before the repository opens the file.
        chmod(stock.c_str(), 0444);
        ZurenderArchiveRepository repository;
        repository.BuildRepository();
        std::string out;
        _LtEntity *materials = Directory("materials"), *scenery = Directory("scenery"),
                  *render = Directory("render"), *lights = Directory("lights");
        repository.FillArchiveDirectory(kMaterials, 1, materials);
        // The counter runs on from panel to panel. Materials take 2 numbers, one for each archive.
        // Scenery takes 5 and reaches 7, which matches the two folders listed under Stock plus the
        // three under My Backgrounds. Render styles and lights take 2 each, giving 9 and 11.
        out += std::to_string(repository.GetArchiveCounter());
        repository.FillArchiveDirectory(kScenery, 3, scenery);
        out += " " + std::to_string(repository.GetArchiveCounter());
        repository.FillArchiveDirectory(kRender, 1, render);
        out += " " + std::to_string(repository.GetArchiveCounter());
        repository.FillArchiveDirectory(kLights, 1, lights);
        // The user archive's entry carries a name for the panel it stands in: My Materials here,
        // then My Backgrounds, My Render Styles and My Lighting. The stock archive is called Stock
        // in all four.
        out += " " + std::to_string(repository.GetArchiveCounter());
        // The user archive comes first in the repository, then the stock one.
        _LtEntity *stockEntry = Named(materials, "Stock"), *userEntry = Named(materials, "My Materials");
        // Expected are 5 for the stock entry and 2 for the user's. An entry that was not found
        // prints 0, so it cannot be taken for either kind.
        out += " | links " + std::to_string(stockEntry ? LinkType(stockEntry) : 0) + " " +
               std::to_string(userEntry ? LinkType(userEntry) : 0);
        // The wrapper lists the folder it holds.
        out += " | " + Names(stockEntry);
        out += " | " + Names(scenery) + " : " + Names(Named(scenery, "Stock")) + " : " +
               Names(Named(scenery, "My Backgrounds"));
        out += " | " + Names(render) + " | " + Names(lights);
        // Only the writable archive's entry leads back to a file. The read-only one gives null,
        // which is how the tests tell that it has no file of its own to save or delete.
        out += repository.FindArchiveFile(stockEntry) ? " | stock file" : " | no stock file";
        out += repository.FindArchiveFile(userEntry) ? " user file" : " no user file";
        // The test made these directories and has to destroy them. The repository goes at the end
        // of the lambda, so the archives that the entries refer to are still held by it at this
        // point.
        for (_LtEntity *d : {materials, scenery, render, lights})
            LiEntityDestroy(d);
        return out;
    });
    EXPECT_EQ(text,
              "2 7 9 11 | links 5 2 | Oak,Steel"
              " | My Backgrounds,Stock : Backgrounds,Render Styles : Backgrounds,Foregrounds,Render Styles"
              " | My Render Styles,Stock | My Lighting,Stock | no stock file user file");
}

// Damaged archives among good ones are skipped: garbage, a truncated copy,
// an empty file, a FIFO (which must not block) and a folder named .rla.
TEST(ZurenderArchiveRepository, ArchivesThatFailToOpenAreSkipped)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        const std::string good = f.library + "/good.rla";
        // No template is written in this test, so no user archive appears and the good archive is
        // the only name expected.
        if (!StockArchive(good, "Good"))
            return std::string("no archive");
        const std::string bytes = Bytes(good);
        // The damaged files fail at different depths: the wrong content from the first byte, the
        // first half of a real archive, its first 24 bytes alone, and no bytes at all.
        WriteFile(f.library + "/garbage.rla", std::string(300, '\x5a'));
        WriteFile(f.library + "/truncated.rla", bytes.substr(0, bytes.size() / 2));
        WriteFile(f.library + "/header.rla", bytes.substr(0, 24));
        WriteFile(f.library + "/empty.rla", "");
        // Opening a FIFO for reading in the ordinary way waits until something opens it for
        // writing, and nothing here does. A repository that opened it like a plain file would hang
        // the test instead of failing it.
        mkfifo((f.library + "/fifo.rla").c_str(), 0600);
        mkdir((f.library + "/folder.rla").c_str(), 0700);
        ZurenderArchiveRepository repository;
        _LtEntity *r = repository.BuildRepository();
        std::string out = "[" + Names(r) + "]";
        _LtEntity *materials = Directory("materials");
        // The panel is filled as well as the repository, to show that a skipped file leaves no
        // empty entry there either.
        repository.FillArchiveDirectory(kMaterials, 1, materials);
        out += " [" + Names(materials) + "]";
        LiEntityDestroy(materials);
        return out;
    });
    EXPECT_EQ(text, "[Good] [Good]");
}

// An import is copied into the machine's module folder and joins the
// repository and the material, scenery and light trees; a name that is
// taken there gets the next free one, so no archive is overwritten.
TEST(ZurenderArchiveRepository, ImportCopiesUnderAFreeNameAndFillsThePanels)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        Boxes boxes;
        boxes.Install();
        // Two levels above the user folder, outside the folders the repository reads. Chosen can
        // therefore reach the list only through the import, not through BuildRepository.
        const std::string chosen = f.user + "/../../chosen.rla";
        const std::string clash = f.machine + "/chosen.rla";
        if (!StockArchive(chosen, "Chosen") || !StockArchive(clash, "Earlier"))
            return std::string("no archives");
        // Taken before the import, so that the file already called chosen.rla in the machine
        // folder can be compared afterwards.
        const std::string earlier = Bytes(clash);
        ZurenderArchiveRepository repository;
        _LtEntity *r = repository.BuildRepository();
        _LtEntity *materials = Directory("materials"), *scenery = Directory("scenery"),
                  *lights = Directory("lights");
        // The result 0 stands for a successful import. The root from BuildRepository is read again
        // after this call, so the new archive has to join the existing tree rather than a rebuilt
        // one.
        const auto result = repository.ImportUserArchive(chosen, materials, scenery, lights);
        std::string out = std::to_string(result) + " [" + Names(r) + "]";
        out += Bytes(clash) == earlier ? " earlier kept" : " earlier overwritten";
        // chosen.rla is taken in the machine folder, so the copy becomes chosen(2).rla. Further
        // down, the repository has to remember the path of this copy and not the path the user
        // chose.
        out += IsFile(f.machine + "/chosen(2).rla") ? " copied" : " not copied";
        out += " | " + Names(materials) + " | " + Names(scenery) + " | " + Names(lights);
        _LtEntity *imported = Named(r, "Chosen");
        const std::string *file = imported ? repository.FindArchiveFile(imported) : nullptr;
        out += file && *file == f.machine + "/chosen(2).rla" ? " | remembered" : " | forgotten";
        out += " boxes " + std::to_string(boxes.texts.size());
        for (_LtEntity *d : {materials, scenery, lights})
            LiEntityDestroy(d);
        LcOmMessageBox::SetScript({});
        return out;
    });
    EXPECT_EQ(text, "0 [Chosen,Earlier] earlier kept copied | Chosen | Chosen | Chosen | remembered boxes 0");
}

// Each failed import has to return the result that fits its cause and show exactly one message.
// Afterwards neither the machine folder nor the repository may hold a trace of it.
TEST(ZurenderArchiveRepository, ImportFailuresAreReportedAndLeaveNothingBehind)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        Boxes boxes;
        boxes.Install();
        const std::string garbage = f.user + "/../../garbage.rla", cut = f.user + "/../../cut.rla";
        WriteFile(garbage, std::string(200, 'x'));
        // This archive is not imported itself. It supplies real bytes, so that the cut file begins
        // like a proper archive and breaks off half way.
        if (!StockArchive(f.user + "/../../whole.rla", "Whole"))
            return std::string("no archive");
        const std::string whole = Bytes(f.user + "/../../whole.rla");
        WriteFile(cut, whole.substr(0, whole.size() / 2));
        ZurenderArchiveRepository repository;
        _LtEntity *r = repository.BuildRepository();
        std::string out;
        struct Case
        {
            std::string path;
            ZurenderArchiveRepository::Result result;
        };
        // The first two files can be copied and fail only when the copy is opened, so they are the
        // ones that could leave a copy behind. The missing file and the folder already fail at the
        // copying.
        for (const Case &c : {Case{garbage, ZurenderArchiveRepository::eNOT_AN_ARCHIVE},
                              Case{cut, ZurenderArchiveRepository::eNOT_AN_ARCHIVE},
                              Case{f.user + "/../../missing.rla", ZurenderArchiveRepository::eCOPY_FAILED},
                              Case{f.user, ZurenderArchiveRepository::eCOPY_FAILED}}) {
            const size_t before = boxes.texts.size();
            const auto result = repository.ImportUserArchive(c.path, nullptr, nullptr, nullptr);
            // The first digit tells whether the result was the expected one, the second how many
            // messages this case added. A right result with one message gives "11"; a silent
            // failure would give "10".
            out += std::to_string(result == c.result) + std::to_string(boxes.texts.size() - before) + " ";
        }
        out += IsFile(f.machine + "/garbage.rla") || IsFile(f.machine + "/cut.rla") ? "copy left"
                                                                                    : "copy removed";
        out += " [" + Names(r) + "]";
        LcOmMessageBox::SetScript({});
        return out;
    });
    EXPECT_EQ(text, "11 11 11 11 copy removed []");
}

// A delete asks first; once the file is gone the archive leaves the
// repository and the panel trees, and no later save brings the file back.
TEST(ZurenderArchiveRepository, DeletedArchiveLeavesTheRepositoryAndIsNeverSavedBack)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        Boxes boxes;
        const std::string mine = f.user + "/mine.rla";
        if (!StockArchive(mine, "Mine") || !StockArchive(f.library + "/stock.rla", "Stock"))
            return std::string("no archives");
        // The stock archive is read-only, so that only the deleted one could
        // be saved.
        chmod((f.library + "/stock.rla").c_str(), 0444);
        boxes.Install();
        ZurenderArchiveRepository repository;
        _LtEntity *r = repository.BuildRepository();
        _LtEntity *materials = Directory("materials");
        // The panel has to be filled first, because DeleteArchive is given the entry in the panel
        // tree and not the archive in the repository.
        repository.FillArchiveDirectory(kMaterials, 1, materials);
        std::string out;
        // A stock archive has no file of its own to delete.
        out += std::to_string(repository.DeleteArchive(Named(materials, "Stock")));
        // Its folder changed, so a save would write the file again.
        _LtEntity *folder = ZurenderFindFilterRoot(Named(r, "Mine"), F::eMATERIAL);
        // Adds a material to the archive's own folder in memory. The file stays as it was until a
        // save, so from here on the archive counts as modified.
        LiEntitySetEntity(folder, Material("Brass"), nullptr, 0x30000);
        out += " modified " + std::to_string(repository.AnyArchiveModified());
        // Declining gives 1 and leaves the file and its entry in place. The entry has to survive,
        // since the second attempt looks it up again by name.
        boxes.answer = LcUError::eID_NO;
        out += " " + std::to_string(repository.DeleteArchive(Named(materials, "Mine")));
        out += IsFile(mine) ? " kept" : " gone";
        // Agreeing gives 0, and the archive has to leave both trees, so that only Stock remains in
        // each.
        boxes.answer = LcUError::eID_YES;
        out += " " + std::to_string(repository.DeleteArchive(Named(materials, "Mine")));
        out += IsFile(mine) ? " kept" : " gone";
        out += " [" + Names(r) + "] [" + Names(materials) + "]";
        // The argument 0 saves without asking. The deleted archive was modified, so had the
        // repository still held it, this call would write mine.rla again. The result 0 and the
        // missing file show that it did not.
        out += " saved " + std::to_string(repository.SaveModifiedArchives(0));
        out += IsFile(mine) ? " back" : " stays gone";
        out += " files " + std::to_string(repository.GetArchiveFiles().size());
        // Three messages: one for the refused stock archive, which returned 4, and one question
        // for each of the two attempts on Mine. The save added none.
        out += " boxes " + std::to_string(boxes.texts.size());
        LiEntityDestroy(materials);
        LcOmMessageBox::SetScript({});
        return out;
    });
    EXPECT_EQ(text, "4 modified 1 1 kept 0 gone [Stock] [Stock] saved 0 stays gone files 0 boxes 3");
}

// Saving asks for each changed writable archive when asked to; the file
// read back holds the change.
TEST(ZurenderArchiveRepository, ModifiedArchivesAreSavedWhenTheUserAgrees)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        Boxes boxes;
        boxes.Install();
        const std::string mine = f.user + "/mine.rla";
        if (!StockArchive(mine, "Mine"))
            return std::string("no archive");
        std::string out;
        {
            // The block ends the repository before the file is read back, so the names checked at
            // the end do not come from its tree.
            ZurenderArchiveRepository repository;
            _LtEntity *r = repository.BuildRepository();
            out += std::to_string(repository.AnyArchiveModified());
            _LtEntity *folder = ZurenderFindFilterRoot(Named(r, "Mine"), F::eMATERIAL);
            LiEntitySetEntity(folder, Material("Brass"), nullptr, 0x30000);
            out += std::to_string(repository.AnyArchiveModified());
            // Declining saves nothing and returns 0, but the change stays pending: the next call
            // asks again and, once agreed to, returns 1. After that the archive no longer counts
            // as modified.
            boxes.answer = LcUError::eID_NO;
            out += " " + std::to_string(repository.SaveModifiedArchives(1));
            boxes.answer = LcUError::eID_YES;
            out += " " + std::to_string(repository.SaveModifiedArchives(1));
            out += " " + std::to_string(repository.AnyArchiveModified());
            // The first message is the one that was declined. It names the archive by its entity
            // name, Mine, and not by its path.
            out += " " + (boxes.texts.empty() ? std::string() : boxes.texts[0]);
        }
        // Purging before the restore is meant to make the kit read mine.rla afresh. Oak and Steel
        // were in the archive from the start, so Brass is the name that proves the save.
        LiEntityPurge(nullptr, 0);
        _LtEntity *again = LiEntityRestore(mine.c_str());
        out += " | " + Names(again ? ZurenderFindFilterRoot(again, F::eMATERIAL) : nullptr);
        if (again)
            LiEntityDestroy(again);
        LcOmMessageBox::SetScript({});
        return out;
    });
    EXPECT_EQ(text, "01 0 1 0 Save the changes made to the archive Mine? | Brass,Oak,Steel");
}

// The folder of a type: the tagged folder itself, the whole archive when
// it holds two tagged folders of the type or an accepted entity directly,
// nothing when it holds none.
TEST(ZurenderArchiveFilter, FindsTheFolderOfEachType)
{
    const std::string text = RunWithArchives([](const Folders &) {
        _LtEntity *one = Directory("One", {Directory("#lcow_material", {Material("A")}), Directory("Other")});
        _LtEntity *two = Directory("Two", {Directory("x", {Directory("#lcow_material")}),
                                           Directory("y", {Directory("#lcow_material")})});
        // The light lies directly in the archive beside a tagged material folder. Asked for
        // lights, the search gives the whole archive; asked for materials, it gives the tagged
        // folder, because a light is not accepted as a material.
        _LtEntity *loose = Directory("Loose", {Light("L"), Directory("#lcow_material")});
        _LtEntity *deep =
            Directory("Deep", {Directory("a", {Directory("b", {Directory("#lcow_background")})})});
        std::string out;
        struct Case
        {
            _LtEntity *entity;
            int type;
        };
        // In order: One has a material folder but nothing for lights; Two has two material
        // folders, so the whole of it is given; Loose is asked for both of its kinds; Deep hides
        // its background folder three levels down and has no foreground. The types 7 and -1 lie
        // outside the range and find nothing.
        for (const Case &c :
             {Case{one, F::eMATERIAL}, Case{one, F::eLIGHTING}, Case{two, F::eMATERIAL},
              Case{loose, F::eLIGHTING}, Case{loose, F::eMATERIAL}, Case{deep, F::eBACKGROUND},
              Case{deep, F::eFOREGROUND}, Case{one, 7}, Case{one, -1}}) {
            _LtEntity *found = ZurenderFindFilterRoot(c.entity, c.type);
            out += (found ? F::Name(found) : std::string("-")) + " ";
        }
        // Runs one step past both ends of the range: -1 and 7 have no tag, and the seven types
        // from 0 to 6 each have their own.
        for (int type = -1; type <= 7; ++type)
            out +=
                std::string(ZurenderArchiveFilterTag(type) ? ZurenderArchiveFilterTag(type) : "null") + " ";
        // The folders found above are parts of these four trees, so destroying the roots is
        // enough.
        for (_LtEntity *e : {one, two, loose, deep})
            LiEntityDestroy(e);
        return out;
    });
    EXPECT_EQ(text, "#lcow_material - Two Loose #lcow_material #lcow_background - - - "
                    "null #lcow_material #lcow_material_template #lcow_any_material #lcow_lighting "
                    "#lcow_background #lcow_foreground #lcow_render_style null ");
}

// The archives the build writes give each panel its stock entities, and the
// template makes a user archive with a folder for each panel.
TEST(ZurenderArchiveRepository, StockArchivesOfTheBuildFillEveryPanel)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        const std::string built = std::string(ZURENDER_PLUGIN_FOLDER) + "/Vistrel";
        // The quotes close before the asterisk so that the shell still expands it, while the
        // folder in front may contain spaces. The two copies are joined by &&, so a failure of
        // either ends the test with the setup text.
        if (std::system(("cp '" + built + "'/kivo/tessaly_data/*.rla '" + f.library + "' && cp '" + built +
                         "/user_archive_template.rla' '" + f.module + "'")
                            .c_str()) != 0)
            return std::string("no stock archives");
        ZurenderArchiveRepository repository;
        _LtEntity *r = repository.BuildRepository();
        std::string out = "[" + Names(r) + "]";
        _LtEntity *materials = Directory("materials"), *scenery = Directory("scenery"),
                  *render = Directory("render"), *lights = Directory("lights");
        repository.FillArchiveDirectory(kMaterials, 1, materials);
        repository.FillArchiveDirectory(kScenery, 3, scenery);
        repository.FillArchiveDirectory(kRender, 1, render);
        repository.FillArchiveDirectory(kLights, 1, lights);
        out += " | " + Names(Named(materials, "Stock Materials"));
        // Scenery takes three types, so its entry holds a folder for each kind and needs one more
        // step down. The other panels take one type and list their entities directly under the
        // entry.
        out += " | " + Names(Named(Named(scenery, "Stock Scenery"), "Backgrounds")) + " / " +
               Names(Named(Named(scenery, "Stock Scenery"), "Foregrounds"));
        out += " | " + Names(Named(render, "Stock Render Styles"));
        out += " | " + Names(Named(lights, "Stock Lighting"));
        // The material panel also shows Material Templates, although it is filled for the material
        // type alone.
        out += " | " + Names(materials) + " | " + Names(lights);
        out += IsFile(f.user + "/*USER*.rla") ? " | user archive" : " | no user archive";
        for (_LtEntity *d : {materials, scenery, render, lights})
            LiEntityDestroy(d);
        return out;
    });
    EXPECT_EQ(
        text,
        "[*USER*,Material Templates,Stock Lighting,Stock Materials,Stock Render Styles,Stock Scenery]"
        " | Blue Plastic,Brushed Aluminium,Concrete,Polished Steel,Red Plastic,White Paint"
        " | Black,Sky Blue,White / Clear | Photorealistic | Distant Light,Point Light,Spot Light"
        " | Material Templates,My Materials,Stock Materials | My Lighting,Stock Lighting | user archive");
}

// The kit's web page comes from the settings and must be a web address.
TEST(ZurenderArchiveRepository, KitWebPageIsOnlyAWebAddress)
{
    const std::string text = RunInChild([] {
        std::string out;
        // Only the first two values are accepted. The others have another scheme, no host after
        // the slashes, a space in the host, a command in front of the address, or a script in
        // place of one, which gives "1100000".
        for (const char *stored : {"https://kit.example/users", "http://kit.example", "file:///etc/passwd",
                                   "https://", "https://a b", "xdg-open https://x", "javascript:alert(1)"}) {
            // Each round overwrites the same setting, so the digit that follows depends on this
            // value alone.
            LcUSysRegistry::SetString("Vistrel", "Kit Web Page", stored, 11);
            std::string address;
            out += std::to_string(ZurenderArchiveRepository::KitWebPageAddress(&address));
        }
        return out;
    });
    EXPECT_EQ(text, "1100000");
}

// A folder may be written when its tree's root is a writable directory: a
// read-only archive's folders may not, nor an entity that is no directory.
TEST(ZurenderArchiveFilter, WritableRootsAreWritableDirectories)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        const std::string writable = f.user + "/mine.rla", stock = f.library + "/stock.rla";
        if (!StockArchive(writable, "Mine") || !StockArchive(stock, "Stock"))
            return std::string("no archives");
        chmod(stock.c_str(), 0444);
        std::string out;
        for (const std::string &path : {writable, stock}) {
            // The archives are opened directly, without a repository, so each has to be destroyed
            // here once it has been checked.
            _LtEntity *archive = ZurenderOpenArchive(W(U16(path)));
            _LtEntity *folder = ZurenderFindFilterRoot(archive, F::eMATERIAL);
            // The first digit is for the archive, the second for a folder inside it, which takes
            // its answer from the root: "11" for the writable file and "00" for the read-only one.
            out += std::to_string(ZurenderIsWritableArchive(archive)) +
                   std::to_string(ZurenderIsWritableRoot(folder)) + " ";
            LiEntityDestroy(archive);
        }
        _LtEntity *loose = Material("Loose");
        _LtEntity *directory = Directory("Top", {Directory("Inner")});
        // Gives "010". A material on its own is no directory, and null is refused. Inner is
        // accepted because its root, Top, is a directory that may be written, even though it was
        // never read from a file.
        out += std::to_string(ZurenderIsWritableRoot(loose)) +
               std::to_string(ZurenderIsWritableRoot(Children(directory)[0])) +
               std::to_string(ZurenderIsWritableRoot(nullptr));
        LiEntityDestroy(loose);
        LiEntityDestroy(directory);
        return out;
    });
    EXPECT_EQ(text, "11 00 010");
}
