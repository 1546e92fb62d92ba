// The hero face: which picture shows for an expression, timed expressions and burns, the
// blotches and dabs, the glances, the pop and shakes, and the shared picture cache with its
// fallbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "game/ui/hero_face.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// Counts vertices, not shapes. Nearly transparent ones are skipped, but alpha is otherwise not
// compared, so a shape in mid-fade still counts. The 0.01 tolerance per channel is wider than a
// colour step of 1/255, about 0.004.
int count_rgb(const CanvasDrawList& list, glm::vec4 rgb) {
    int n = 0;
    for (const CanvasVertex& v : list.vertices()) {
        const glm::vec4 c = unpack_color(v.color);
        if (c.a > 0.01f && std::fabs(c.r - rgb.r) < 0.01f && std::fabs(c.g - rgb.g) < 0.01f &&
            std::fabs(c.b - rgb.b) < 0.01f)
            ++n;
    }
    return n;
}

// The picture cache is shared by all faces, so it is emptied before the face is made and again at
// the end. The destructor body runs before UiFixture is torn down, so the face still exists at
// that second clearing.
struct FaceFixture : UiFixture {
    HeroFace* face = nullptr;
    FaceFixture() {
        HeroFace::clear_cache_for_testing();
        face = add<HeroFace>();
        face->set_size({200, 200});
    }
    ~FaceFixture() { HeroFace::clear_cache_for_testing(); }
};

}  // namespace

// The picture is chosen in layers: a known extra wins over the timed expression, and that wins
// over the base. From 3 burns on, idle and its glances turn into "itchy" and pain into
// "itchy_pain", while grin keeps its own picture.
TEST(HeroFace, PictureByExpressionTimedExtrasAndBurns) {
    FaceFixture f;
    HeroFace& face = *f.face;
    face.glances = false;
    struct Case {
        const char* base;
        int burns;
        const char* timed;
        const char* extra;
        const char* picture;
    };
    const Case cases[] = {
        {"idle", 0, "", "", "idle"},
        {"idle", 3, "", "", "itchy"},
        {"look_left", 4, "", "", "itchy"},
        {"grin", 3, "", "", "grin"},
        {"idle", 3, "pain", "", "itchy_pain"},
        {"idle", 2, "pain", "", "pain"},
        {"idle", 0, "grin", "laugh", "laugh"},
        {"idle", 0, "grin", "itchy", "itchy"},
        {"idle", 0, "grin", "nope", "grin"},
        {"sad", 0, "laugh", "", "sad"},  // laugh is no expression: ignored
    };
    for (const Case& c : cases) {
        // Each row gets its own face, because a timed expression of 1.6 s would otherwise still be
        // running when the next row is checked.
        HeroFace fresh;
        fresh.glances = false;
        fresh.set_base(c.base);
        fresh.set_burns(c.burns);
        if (*c.timed) fresh.show_for(c.timed, 1.6, c.extra);
        EXPECT_EQ(fresh.picture(), c.picture) << c.base << " " << c.burns << " " << c.timed << " " << c.extra;
    }
    face.set_base("wow");
    EXPECT_EQ(face.base, "idle") << "an extra picture is no base";
}

// From 3 burns the blotches in these rows follow 2 * burns - 3, capped at 9: 4 burns give 5, 6
// give 9, and 9 still give 9. Idle and rage draw none. With zelenka the blotches become dabs, and
// there are 3 of them even at 0 burns.
TEST(HeroFace, BlotchesByBurnsAndDabsWithZelenka) {
    struct Case {
        const char* base;
        int burns;
        bool zelenka;
        int blotches, dabs;
    };
    const Case cases[] = {{"idle", 3, false, 0, 0}, {"grin", 2, false, 0, 0}, {"grin", 3, false, 3, 0},
                          {"grin", 4, false, 5, 0}, {"grin", 5, false, 7, 0}, {"grin", 6, false, 9, 0},
                          {"grin", 9, false, 9, 0}, {"rage", 6, false, 0, 0}, {"sad", 0, true, 0, 3},
                          {"sad", 4, true, 0, 5},   {"sad", 7, true, 0, 9}};
    for (const Case& c : cases) {
        HeroFace face;
        face.set_base(c.base);
        face.set_burns(c.burns);
        face.set_zelenka(c.zelenka);
        EXPECT_EQ(face.blotch_count(), c.blotches) << c.base << " " << c.burns;
        EXPECT_EQ(face.dab_count(), c.dabs) << c.base << " " << c.burns;
    }
    // Drawn: red only with blotches, the dab's drip in antiseptic green.
    FaceFixture f;
    f.face->set_base("grin");
    f.face->set_burns(3);
    EXPECT_GT(count_rgb(f.ui->build_draw_list(), HeroFace::BURN), 0);
    // Rage still has the 3 burns set above, so a count of zero shows that the expression, not the
    // burn count, keeps the blotches away.
    f.face->set_base("rage");
    EXPECT_EQ(count_rgb(f.ui->build_draw_list(), HeroFace::BURN), 0);
    f.face->set_base("sad");
    f.face->set_burns(0);
    f.face->set_zelenka(true);
    EXPECT_GT(count_rgb(f.ui->build_draw_list(), HeroFace::ZELENKA), 0);
}

TEST(HeroFace, ATimedPainShakesForItsTimeAndEachChangePops) {
    FaceFixture f;
    HeroFace& face = *f.face;
    face.glances = false;
    face.set_burns(3);
    f.ui->build_draw_list();
    EXPECT_NEAR(face.get_pop_left(), HeroFace::POP_SEC, 1e-9) << "the first paint pops";
    // 12 frames are 0.2 s, enough for a pop to run out, so the next reading of POP_SEC can only
    // come from a new pop.
    f.frames(12);
    EXPECT_EQ(face.get_pop_left(), 0.0);
    face.show_for("pain", 1.0);
    EXPECT_EQ(face.picture(), "itchy_pain");
    // The picture has already changed, but the pop is read only after a draw, since painting is
    // what starts it.
    f.ui->build_draw_list();
    EXPECT_NEAR(face.get_pop_left(), HeroFace::POP_SEC, 1e-9);
    // The window shakes sideways but keeps its size and stays inside the picture.
    float lo = 1e9f, hi = -1e9f;
    // These 20 frames take a third of the 1 s pain, so the whole range of lo and hi is gathered
    // while the shake is on. Together with the 40 frames after the loop they make up that second.
    for (int i = 0; i < 20; ++i) {
        f.frames(1);
        f.ui->build_draw_list();
        const CanvasRect w = face.picture_window({512, 512});
        lo = std::min(lo, w.position.x);
        hi = std::max(hi, w.position.x);
        EXPECT_GE(w.position.x, 0.0f);
        EXPECT_LE(w.position.x + w.size.x, 512.0f + 1e-3f);
    }
    EXPECT_GT(hi - lo, 5.0f) << "pain shakes sideways";
    f.frames(40);  // past 1 s
    EXPECT_EQ(face.current(), "idle");
    EXPECT_EQ(face.picture(), "itchy");
    f.ui->build_draw_list();
    EXPECT_NEAR(face.get_pop_left(), HeroFace::POP_SEC, 1e-9) << "back to the base picture with a pop";
    // The window is the part of the picture that shows, so a closer view means a smaller window:
    // 512 / 1.13 is about 453 as the pop starts and 512 / 1.06 about 483 at rest, which leaves
    // 14.5 on either side.
    const CanvasRect still = face.picture_window({512, 512});
    EXPECT_NEAR(still.size.x, 512.0f / (1.06f + 0.07f), 0.5f) << "a new picture starts 7% closer";
    f.frames(12);
    EXPECT_NEAR(face.picture_window({512, 512}).size.x, 512.0f / 1.06f, 0.5f);
    EXPECT_NEAR(face.picture_window({512, 512}).position.x, (512.0f - 512.0f / 1.06f) * 0.5f, 0.5f) << "centred";
}

TEST(HeroFace, IdleGlancesTowardTheWeedAndOtherBasesNever) {
    FaceFixture f;
    HeroFace& face = *f.face;
    float side = 1.0f;
    // The lambda reads the local by reference, so changing side later in the test turns the next
    // glance without setting the callback again.
    face.glance_side = [&side] { return side; };
    f.frames(175);  // 2.92 s: the first wait is 3 s
    EXPECT_EQ(face.current(), "idle");
    // 175 + 6 = 181 frames are 3.02 s, just past the first wait, which is why almost the whole 0.8
    // s of the glance is still left.
    f.frames(6);
    EXPECT_EQ(face.current(), "look_right");
    EXPECT_NEAR(face.get_timed_left(), 0.8, 0.05);
    const double wait = face.get_glance_left();
    EXPECT_GE(wait, 2.5);
    EXPECT_LE(wait, 5.0);
    f.frames(50);
    EXPECT_EQ(face.current(), "idle");
    side = -1.0f;
    // The full wait is stepped here although 50 frames have passed since it was read. The wait
    // must therefore stand still during a glance; if it ran on, the next 0.8 s look would already
    // be over at the check.
    f.frames(static_cast<int>(wait * 60.0) + 2);
    EXPECT_EQ(face.current(), "look_left");

    FaceFixture g;
    g.face->set_base("sad");
    g.frames(600);
    EXPECT_EQ(g.face->current(), "sad") << "only idle glances";
}

TEST(HeroFace, MissingPicturesFallBackAndAreRememberedAsMissing) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "art" / "face");
    std::filesystem::copy_file(test_res_dir() + "/art/face/idle.jpg", dir.path() / "art/face/idle.jpg");
    // The root is switched before the fixture is made, and the fixture then clears the cache, so
    // neither pictures nor misses from the usual root carry over into this test.
    Resources::set_default_root(dir.str());
    FaceFixture f;
    LogCapture log;
    EXPECT_NE(HeroFace::texture_of("idle"), nullptr);
    EXPECT_EQ(HeroFace::texture_of("grin"), nullptr);
    std::filesystem::copy_file(test_res_dir() + "/art/face/grin.jpg", dir.path() / "art/face/grin.jpg");
    EXPECT_EQ(HeroFace::texture_of("grin"), nullptr) << "a miss is remembered";
    EXPECT_EQ(HeroFace::texture_of("idle"), HeroFace::texture_of("idle")) << "one picture per name";
    // The grin draws the idle picture instead; with no picture at all, an empty framed square.
    f.face->set_base("grin");
    const CanvasDrawList& list = f.ui->build_draw_list();
    EXPECT_GT(count_rgb(list, HeroFace::SKY), 0);
    EXPECT_GT(count_rgb(list, HeroFace::FRAME), 0);
    bool textured = false;
    // Asking for the idle picture again gives the same pointer because the face holds it after the
    // draw, so comparing raw pointers is enough to find its batch.
    for (const CanvasBatch& b : list.batches()) textured |= b.texture == HeroFace::texture_of("idle").get();
    EXPECT_TRUE(textured);
    // The default root is global and outlives the temporary folder, so it has to be reset before
    // another test loads a picture.
    Resources::set_default_root("");
}

TEST(HeroFace, EveryPictureIsGenerated) {
    // A miss is remembered until the cache is cleared, so without this a name missed by an earlier
    // test would fail here even with its file present.
    HeroFace::clear_cache_for_testing();
    for (const char* name : HeroFace::EXPRESSIONS) EXPECT_NE(HeroFace::texture_of(name), nullptr) << name;
    for (const char* name : HeroFace::EXTRA_PICTURES) EXPECT_NE(HeroFace::texture_of(name), nullptr) << name;
    auto idle = HeroFace::texture_of("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->get_width(), idle->get_height()) << "square pictures";
    HeroFace::clear_cache_for_testing();
}

// Pictures are held by what shows them: a face keeps what it drew, a picture nobody holds is
// freed, and asking again decodes it anew at the kept size.
TEST(HeroFace, PicturesLiveWhileSomeoneShowsThem) {
    HeroFace::clear_cache_for_testing();
    {
        auto idle = HeroFace::texture_of("idle");
        ASSERT_NE(idle, nullptr);
        EXPECT_LE(idle->get_width(), HeroFace::FACE_PX) << "kept at the size a face is drawn";
        EXPECT_EQ(HeroFace::texture_of("idle"), idle) << "shared while held";
        // The count goes by the capacity of the pixel buffer, the memory really taken, and not by
        // the number of pixels in use.
        EXPECT_EQ(HeroFace::held_picture_bytes(), idle->get_pixels().capacity());
    }
    EXPECT_EQ(HeroFace::held_picture_bytes(), 0u) << "nobody shows it: freed";
    {
        FaceFixture f;
        f.face->glances = false;
        f.ui->build_draw_list();
        const size_t drawn = HeroFace::held_picture_bytes();
        EXPECT_GT(drawn, 0u) << "the face holds what it drew";
        f.face->set_base("grin");
        f.ui->build_draw_list();
        // The total grows instead of being swapped, because the face still holds the idle picture
        // while it shows the grin.
        EXPECT_GT(HeroFace::held_picture_bytes(), drawn);
        f.face->queue_free();
        // queue_free only marks the face. The frame removes it, and with it go the last references
        // to its pictures.
        f.frames(1);
        EXPECT_EQ(HeroFace::held_picture_bytes(), 0u) << "a freed face lets its pictures go";
    }
    EXPECT_NE(HeroFace::texture_of("idle"), nullptr) << "decoded again when asked";
    HeroFace::clear_cache_for_testing();
}
