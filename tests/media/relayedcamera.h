#pragma once

#include "mediapublisher.h"
#include "mediaservices.h"
#include "syntheticsource.h"

#include <QTemporaryDir>

#include <memory>

/// The reference server, its media origin and an edge that pulls from the origin with a fresh
/// relay key, and Anna on camera on the origin under her own name.
struct RelayedCamera {
    static inline const QColor annaMark { 255, 128, 0 };

    QTemporaryDir dir;
    QString keyFile;
    MediaServices services;
    LocalMediaServer edge;
    SyntheticSource camera { { .size = { 320, 240 }, .mark = annaMark } };
    std::unique_ptr<MediaConnection> anna;

    /// Writes the relay key into dir (keyFile); false when it could not be written.
    bool writeKey()
    {
        keyFile = dir.isValid() ? MediaServices::writeRelayKey(dir.path()) : QString();
        return !keyFile.isEmpty();
    }
    /// Starts everything, the reference server with the key and `serverArguments`; an empty
    /// text when all runs, else what did not.
    QString start(const QStringList &serverArguments, int waitMs)
    {
        if (!services.start(true,
                QStringList { QStringLiteral("--media-relay-key-file"), keyFile }
                    + serverArguments))
            return services.error();
        if (!edge.startEdge(services.serviceHost(), services.mediaHost(), keyFile))
            return QStringLiteral("the edge did not start");
        anna = onCamera(services.mediaHost(), services.token(QStringLiteral("Anna")),
            QStringLiteral("Anna"), &camera, waitMs);
        return anna ? QString() : QStringLiteral("Anna is not on camera");
    }
};
