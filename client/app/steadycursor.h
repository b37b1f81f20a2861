#pragma once

namespace steadycursor {

/// Makes the entries' text cursors stay lit instead of blinking, in every style and kind of
/// entry: a blinking cursor has the whole window drawn again twice a second for as long as its
/// entry keeps the focus, which on a phone is battery spent on a screen at rest. Call once the
/// application object exists, before the first view is loaded.
void install();

} // namespace steadycursor
