// services.h: the one place the app starts and drives the platform services (user folder,
// resources, HTTP, process arguments). The backends need nothing else from them.
//   start:  platform_services_start(setup) once, after the engine's own flags are parsed;
//   wait:   before the game loads its profile, until platform_services_ready() (web: the
//           user folder's first sync from IndexedDB; desktop: at once);
//   frame:  platform_services_poll() once per frame (HTTP completions run from here).
// Main thread only.
#pragma once
#include <string>
#include <vector>

struct PlatformServicesSetup {
    std::string user_dir;                // --user-dir (empty: the platform's folder)
    std::string res_dir;                 // --res (empty: $BURY_RES_DIR, <exe dir>/res, ./res)
    std::vector<std::string> user_args;  // the arguments the engine's flags did not take
};

void platform_services_start(const PlatformServicesSetup& setup);
bool platform_services_ready();
void platform_services_poll();
