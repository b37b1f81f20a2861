#pragma once

class Prise_de_Photo;

/// The device's own picture sources, kept apart from the photo processing so that a process
/// which only reads, scales and encodes pictures never loads the multimedia framework.
namespace PhotoSources {

/// Gives the taker this device's sources: its default camera device for the webcam fallback.
/// Where a camera application or a gallery picker exists, its platform layer is set here too.
void equip(Prise_de_Photo &taker);

} // namespace PhotoSources
