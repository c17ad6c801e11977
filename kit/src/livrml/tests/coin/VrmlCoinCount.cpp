// Reads a VRML file with Coin (SoDB::readAll) and prints what its scene
// holds: "faces F points P" (the indexed face sets' faces, counted by their
// -1 ends, and the coordinate nodes' points), or "unreadable" with exit
// status 1 when Coin cannot read the file.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.wrl\n", argv[0]);
        return 2;
    }
    SoDB::init();
    SoInput input;
    if (!input.openFile(argv[1])) {
        std::printf("unreadable\n");
        return 1;
    }
    SoSeparator *root = SoDB::readAll(&input);
    if (!root) {
        std::printf("unreadable\n");
        return 1;
    }
    root->ref();
    long faces = 0, points = 0;
    SoSearchAction search;
    search.setInterest(SoSearchAction::ALL);
    search.setType(SoIndexedFaceSet::getClassTypeId());
    search.apply(root);
    for (int i = 0; i < search.getPaths().getLength(); ++i) {
        const auto *set = static_cast<SoIndexedFaceSet *>(search.getPaths()[i]->getTail());
        for (int k = 0; k < set->coordIndex.getNum(); ++k)
            faces += set->coordIndex[k] == -1 ? 1 : 0;
    }
    search.reset();
    search.setInterest(SoSearchAction::ALL);
    search.setType(SoCoordinate3::getClassTypeId());
    search.apply(root);
    for (int i = 0; i < search.getPaths().getLength(); ++i)
        points += static_cast<SoCoordinate3 *>(search.getPaths()[i]->getTail())->point.getNum();
    root->unref();
    std::printf("faces %ld points %ld\n", faces, points);
    return 0;
}
