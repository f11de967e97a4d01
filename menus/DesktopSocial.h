#pragma once

// Puts the desktop social host under the game's social bridge: the host's platform methods on the
// host bridge, the picture cache pointed at the service, the sign-in window before a first
// connection and the invite window behind the Invite buttons.
void installDesktopSocial();
