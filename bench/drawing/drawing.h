#pragma once

#include <QByteArray>
#include <QString>

/// What one scene measured over its window.
struct DrawingFigures {
    QString scene;
    double seconds = 0;
    int framesDrawn = 0; ///< frames the window's scene graph swapped
    int videoFrames = 0; ///< pictures that reached the screen's video areas
    double cpuPercent = 0; ///< the client process's CPU time over the window, in % of one core

    QByteArray toLine() const;
    static DrawingFigures fromLine(const QByteArray &line);
};

/// The driver: an Xvfb of its own, each scene in a client process of its own, the table.
int runDriver(int argc, char **argv);
/// One scene in this process: bench_drawing scene <name> <seconds> [shot.png].
int runScene(int argc, char **argv);
/// The other member: bench_drawing partner <service url> <media host> <pseudo> <token> <place>
/// <other pseudo>; keeps his place (lobby, duo, room) alive and, but in the lobby, publishes a
/// synthetic camera.
int runPartner(int argc, char **argv);
