// vantrel-author: authoring passes over the game's scene data.
#include "author/LinkPaths.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "link-paths") == 0)
        return author::linkPathsInFile(argv[2], std::cout, std::cerr);
    std::cerr << "usage: vantrel-author link-paths SCENE.json\n"
                 "  names, links and flags the waypoints of every path (VehiclePath) in a scene or include\n"
                 "  file and reports path ends that lead to no junction (exit 1); exit 2 on a bad file\n";
    // The same code linkPathsInFile returns for a file it cannot work on, so a script can tell a
    // wrong command line from broken path ends, which give 1.
    return 2;
}
