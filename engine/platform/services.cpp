/*
 * Passes the parsed setup to the shared services; both roots are set first, because on the web
 * start_sync_in() creates the shared UserFiles and mounts its root.
 */
#include "engine/platform/services.h"

#include "engine/platform/environment.h"
#include "engine/platform/http_client.h"
#include "engine/platform/user_files.h"
#include "engine/resources/resources.h"

void platform_services_start(const PlatformServicesSetup& setup) {
    Environment::set_user_args(setup.user_args);
    UserFiles::set_default_root(setup.user_dir);
    Resources::set_default_root(setup.res_dir);
    UserFiles::start_sync_in();
}

bool platform_services_ready() { return UserFiles::is_ready(); }

void platform_services_poll() { HttpClient::get().poll(); }
