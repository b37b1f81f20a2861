// Counts the frames that the client's window draws, per picture received on the duo screen and
// in the chat room's watch, and per second on the lobby at rest, with the client's CPU over the
// same window; each scene runs in a client process of its own under an Xvfb of the bench's own,
// against a reference server and a media server on free loopback ports.
//   bench_drawing [--seconds N] [--rounds N] [--shots DIR]
#include "drawing.h"

#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "scene") == 0)
        return runScene(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "partner") == 0)
        return runPartner(argc, argv);
    return runDriver(argc, argv);
}
