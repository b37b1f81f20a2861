#pragma once

#include "medialink.h"

class Prise_de_Photo;

/// The media layer (Qt Multimedia, RTMP with its TLS libraries, sound, the camera devices) is a
/// module of its own, loaded with the first media connection or camera a screen asks for: a
/// client that shows no video and takes no photo never maps it. The module resolves the core's
/// symbols from the program, which exports them (ENABLE_EXPORTS).
namespace mediamodule {

/// Whether the module is loaded in this process.
bool loaded();
/// Gives the photo taker the device's own sources; false when the module cannot be loaded.
bool equipPhotoSources(Prise_de_Photo &taker);

} // namespace mediamodule

/// The real media connections, made by the module. Without it, every connection fails.
class ModuleMediaFactory final : public MediaFactory {
public:
    MediaLink *connection(QObject *parent) override;
};
