#pragma once

namespace fonts {

/// Registers the two embedded Roboto faces under the families RobotoRegular and RobotoBold,
/// and makes RobotoRegular the interface's default. False when a face could not be loaded.
bool registerEmbedded();

} // namespace fonts
