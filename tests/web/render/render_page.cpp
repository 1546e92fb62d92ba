// The render test scenes on WebGL2: each scene of the shared table drawn once and checked;
// every probe becomes a line "CHECK probe <scene> ok|FAIL <what> (<values>)", then the GL
// error count and "CHECK done 1". The page needs no main loop: it draws and reads back at once.
#include <emscripten/html5.h>

#include <cstdio>

#include "engine/render/render_server.h"
#include "tests/render/scene_table.h"

int main() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.antialias = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context("#canvas", &attrs);
    if (ctx <= 0 || emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::printf("CHECK webgl2 0\n");
        std::printf("CHECK done 1\n");
        return 0;
    }
    std::printf("CHECK webgl2 1\n");
    {
        RenderServer rs;
        const bool ready = rs.init("/res");
        std::printf("CHECK server %d\n", ready ? 1 : 0);
        if (ready) {
            RenderServer::set_active(&rs);
            for (const SceneCase& scene : scene_table()) {
                const Probes probes = run_scene(rs, scene);
                for (const Probes::Probe& p : probes.list)
                    std::printf("CHECK probe %s %s %s (%s)\n", scene.name, p.ok ? "ok" : "FAIL", p.what.c_str(),
                                p.values.c_str());
            }
            std::printf("CHECK gl_errors %u\n", rs.take_gl_error_count());
            RenderServer::set_active(nullptr);
        }
    }
    std::printf("CHECK done 1\n");
    return 0;
}
