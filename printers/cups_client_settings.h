// The client settings handed to libcups as it is loaded, before any call
// that would make it read client.conf itself.
#pragma once

#if CASEPAD_HAVE_CUPS
#include "printers/cups_library.h"

namespace casepad {

// The server, its port, the encryption and the user, chosen as libcups
// chooses them (cups_client_conf.h, then its own defaults), set in `cups`.
void cups_hand_client_settings(const CupsLibrary& cups);

}  // namespace casepad

#endif
