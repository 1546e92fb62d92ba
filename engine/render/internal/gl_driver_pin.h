// gl_driver_pin.h: keeps the GL driver loaded for the whole process in sanitizer builds.
// Mesa keeps part of its shader compiler's state until its driver is unloaded with the last
// context, and LeakSanitizer then reports those blocks from an unknown module that no
// suppression can name. Pinning every library loaded so far (the driver among them) keeps that
// state reachable. A no-op in other builds and on the web. Call once a GL context is current.
#pragma once

void pin_gl_drivers();
