/*
 * Walks the loaded libraries and marks the named ones never to unload.
 */
#include "engine/render/internal/gl_driver_pin.h"

#if defined(__SANITIZE_ADDRESS__) && !defined(BURY_WEB)
#include <dlfcn.h>
#include <link.h>

void pin_gl_drivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program's name is empty; RTLD_NOLOAD loads nothing new.
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Nonzero would end the walk here.
            return 0;
        },
        nullptr);
}
#else
void pin_gl_drivers() {}
#endif
