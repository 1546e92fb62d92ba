// render_fixture.h: an offscreen GLES 3.0 context (SDL offscreen driver on llvmpipe) with a
// ready RenderServer over the built resource tree, and small readers of the grabbed frame.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_server.h"
#include "tests/render/scene_table.h"

bool save_png(const GrabbedFrame& frame, const std::string& path);

class SceneTree;
class StreetPreview;
// The street preview added to the tree's root with the chunk scenery left out (the footpath
// and the poles alone), for frames that look at the sky, the fog or the ground past the
// places where fences, houses and trees would stand.
StreetPreview* add_bare_street_preview(SceneTree& tree, double progress = 0.0);

class RenderFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

public:
    GrabbedFrame render(int width = 160, int height = 120);
    // Writes the frame to $BURY_RENDER_SHOTS/<name>.png when that variable is set (for looking).
    void keep(const GrabbedFrame& frame, const std::string& name) const;

    RenderServer& server() { return *server_; }

private:
    std::unique_ptr<RenderServer> server_;
};
