// What controls record for drawing, without GL: redraw on demand, inherited modulate,
// visibility, batches per texture, and pictures on the CPU.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// Counts how often the root asks it to record. The counter goes up before anything is drawn, so a
// test can tell a control that was recorded again from one whose earlier vertices were used once
// more.
class CountingControl : public Control {
public:
    int draws = 0;

protected:
    void on_draw(Canvas& canvas) override {
        ++draws;
        canvas.draw_rect({{0, 0}, get_size()}, {1, 0, 0, 1});
    }
};

// Gives the highest vertex alpha in the list, or 0 for an empty one. Being a maximum, it says
// nothing of fainter vertices beside a stronger one, so the tests compare it while one visible
// rect, or the strongest of them, decides the answer.
float max_alpha(const CanvasDrawList& list) {
    float a = 0.0f;
    for (const CanvasVertex& v : list.vertices()) a = std::max(a, unpack_color(v.color).a);
    return a;
}

// Draws a rect clipped to a rectangle of its own, then one with the clip lifted.
class ClippingControl : public Control {
protected:
    void on_draw(Canvas& canvas) override {
        canvas.draw_set_clip_rect(CanvasRect{{10, 10}, {20, 30}});
        canvas.draw_set_transform({500, 500});  // moves what is drawn, not the clip
        canvas.draw_rect({{0, 0}, {100, 100}}, {1, 0, 0, 1});
        canvas.draw_set_clip_rect(std::nullopt);
        canvas.draw_rect({{0, 0}, {100, 100}}, {0, 0, 1, 1});
    }
};

}  // namespace

TEST(Drawing, AClipRectOfTheCanvasIsInTheControlsOwnUnitsUnderItsParentsClip) {
    UiFixture f({540, 960});  // half the view: one view unit is half a window pixel
    auto* c = f.add<ClippingControl>();
    c->set_position({100, 50});
    c->set_size({200, 200});
    const CanvasDrawList& list = f.ui->build_draw_list();
    // Both rects are plain colour, yet they need a batch each, because a batch carries one clip
    // and theirs differ.
    ASSERT_EQ(list.batches().size(), 2u);
    ASSERT_TRUE(list.batches()[0].clip);
    // The control's place plus the clip's own is (100 + 10, 50 + 10) = (110, 60) in view units,
    // halved to (55, 30) in the window; the size (20, 30) halves to (10, 15). The 500-unit draw
    // transform plays no part in it.
    EXPECT_EQ(*list.batches()[0].clip, (CanvasRect{{55, 30}, {10, 15}})) << "window pixels";
    EXPECT_FALSE(list.batches()[1].clip) << "lifted";

    // Under a clipping parent both clips hold: the narrower one wins on each side.
    c->hide();
    // In window pixels the parent at the origin clips to 10 × 100, and the inner control asks for
    // (5, 5) with size (10, 15). The overlap runs from 5 to 10 across and from 5 to 20 down, which
    // is (5, 5) with size (5, 15).
    auto* parent = f.add<Control>();
    parent->set_size({20, 200});
    parent->set_clip_contents(true);
    auto* inner = parent->make_child<ClippingControl>();
    inner->set_size({200, 200});
    const CanvasDrawList& nested = f.ui->build_draw_list();
    bool seen = false;
    // The inner control's second rect lifts only its own clip, so the list may also hold a batch
    // under the parent's clip, 100 pixels tall. The height test picks out the batch that is about
    // 15 tall.
    for (const CanvasBatch& b : nested.batches())
        if (b.clip && b.clip->size.y > 14.0f && b.clip->size.y < 16.0f) {
            EXPECT_EQ(*b.clip, (CanvasRect{{5, 5}, {5, 15}}));
            seen = true;
        }
    // Without this check the loop would pass when no batch matched at all.
    EXPECT_TRUE(seen);
}

// The counter is never reset, so each expected number builds on the steps before it, and a new
// step has to go at the end or shift the numbers after it.
TEST(Drawing, DrawHooksRunOnlyWhenAskedOrMoved) {
    UiFixture f;
    auto* c = f.add<CountingControl>();
    c->set_size({100, 100});
    f.ui->build_draw_list();
    f.ui->build_draw_list();
    // Two frames but one recording: the second frame has to reuse what the first one recorded.
    EXPECT_EQ(c->draws, 1);
    c->queue_redraw();
    f.ui->build_draw_list();
    EXPECT_EQ(c->draws, 2);
    c->set_position({10, 0});
    f.ui->build_draw_list();
    EXPECT_EQ(c->draws, 3) << "a move re-records in the new place";
    c->set_size({50, 50});
    f.ui->build_draw_list();
    EXPECT_EQ(c->draws, 4) << "a resize redraws";
    c->set_modulate({1, 1, 1, 0.5f});
    f.ui->build_draw_list();
    EXPECT_EQ(c->draws, 4) << "modulate is applied without redrawing";
}

TEST(Drawing, ModulateIsInheritedAndHiddenThingsDrawNothing) {
    UiFixture f;
    auto* parent = f.add<Control>();
    parent->set_size({200, 200});
    // Opaque white, so the alpha read back from the vertices is just the product of the modulates
    // above and on this control.
    auto* child = parent->make_child<ColorRect>(glm::vec4(1, 1, 1, 1));
    child->set_size({50, 50});
    parent->set_modulate({1, 1, 1, 0.5f});
    EXPECT_NEAR(max_alpha(f.ui->build_draw_list()), 0.5f, 0.01f);
    child->set_self_modulate({1, 1, 1, 0.5f});
    // The parent's 0.5 times the child's own 0.5.
    EXPECT_NEAR(max_alpha(f.ui->build_draw_list()), 0.25f, 0.01f);
    parent->hide();
    EXPECT_TRUE(f.ui->build_draw_list().empty());
    EXPECT_FALSE(child->is_visible_in_tree());
    parent->show();
    auto* layer = f.add<CanvasLayer>("Notes", 100);
    auto* on_layer = layer->make_child<ColorRect>(glm::vec4(0, 1, 0, 1));
    on_layer->set_size({10, 10});
    layer->hide();
    EXPECT_FALSE(on_layer->is_visible_in_tree());
    // The rect on the layer is opaque, so if the hidden layer still drew, the maximum would be 1
    // instead of the first child's 0.25.
    EXPECT_NEAR(max_alpha(f.ui->build_draw_list()), 0.25f, 0.01f);
}

TEST(Drawing, TextOfManyLabelsSharesOneBatch) {
    UiFixture f;
    for (int i = 0; i < 50; ++i) {
        auto* l = f.add<Label>("Строка номер " + std::to_string(i));
        l->set_position({0, 50.0f * static_cast<float>(i)});
    }
    const CanvasDrawList& list = f.ui->build_draw_list();
    EXPECT_EQ(list.batches().size(), 1u);
    // Six indices make the two triangles of one quad, so the bound is one quad per label. It keeps
    // the single batch above from passing with next to no text in it.
    EXPECT_GT(list.indices().size(), 50u * 6u);
}

TEST(Drawing, ImagesHalveResizeAndRejectBrokenFiles) {
    // Halving averages blocks of 2 × 2. The left block holds the two white pixels (0, 0) and (1,
    // 1) among four, giving 0.5; the right block is all black, giving 0.
    Image img(4, 2, {0, 0, 0, 1});
    img.set_pixel(0, 0, {1, 1, 1, 1});
    img.set_pixel(1, 1, {1, 1, 1, 1});
    const Image half = img.halved();
    ASSERT_EQ(half.get_width(), 2);
    ASSERT_EQ(half.get_height(), 1);
    EXPECT_NEAR(half.get_pixel(0, 0).r, 0.5f, 0.01f);
    EXPECT_NEAR(half.get_pixel(1, 0).r, 0.0f, 0.01f);
    // A flat colour stays the same at any scale, so whichever pixel is read must still have the
    // source's green.
    const Image big = Image(2, 2, {0.2f, 0.4f, 0.6f, 1}).resized(64, 32);
    EXPECT_EQ(big.get_width(), 64);
    EXPECT_NEAR(big.get_pixel(40, 20).g, 0.4f, 0.01f);
    // A zero side gives an empty image, while halving a side of 1 keeps it at 1 rather than
    // rounding down to nothing.
    EXPECT_TRUE(img.resized(0, 5).is_empty());
    EXPECT_EQ(Image(1, 1).halved().get_width(), 1);

    TempDir dir;
    const std::string png = dir.str() + "/p.png";
    ASSERT_TRUE(big.save_png(png));
    auto back = Image::load(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_width(), 64);
    EXPECT_NEAR(back->get_pixel(3, 3).b, 0.6f, 0.01f);

    // The capture starts after the successful load, so the counts below cover just the three loads
    // that must fail: the text file, the missing file and the broken JPEG.
    LogCapture log;
    write_text_file(dir.path() / "bad.jpg", "not a picture");
    EXPECT_FALSE(Image::load(dir.str() + "/bad.jpg"));
    EXPECT_FALSE(Image::load(dir.str() + "/missing.png"));
    // A JPEG Huffman table of 16 x 17 codes (at most 256 fit): stb_image wrote past its table.
    std::vector<uint8_t> dht = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x23, 0x00};
    // Sixteen counts of 17 announce 272 codes, and 272 symbols follow. The segment length 0x0123
    // is 291 = 2 length bytes + 1 id + 16 counts + 272 symbols, so the length agrees with the
    // contents and only the number of codes is wrong.
    dht.insert(dht.end(), 16, 17);
    dht.insert(dht.end(), 272, 0);
    dht.insert(dht.end(), {0xFF, 0xD9});
    EXPECT_FALSE(Image::load_from_memory(dht, "dht.jpg"));
    EXPECT_EQ(log.count_containing("Image: "), 3);
    EXPECT_EQ(log.count_containing("broken JPEG Huffman table"), 1);
    // A texture rect without a texture draws nothing and asks for no room.
    UiFixture f;
    auto* rect = f.add<TextureRect>();
    EXPECT_EQ(rect->get_minimum_size(), glm::vec2(0.0f));
    rect->set_texture(back->to_texture());
    EXPECT_EQ(rect->get_minimum_size(), glm::vec2(64, 32));
}

TEST(Drawing, TweensDriveControlPropertiesAndSafeInsetsAreInViewUnits) {
    UiFixture f({540, 960});
    auto* c = f.add<ColorRect>(glm::vec4(1));
    c->set_size({100, 100});
    Tween* t = c->create_tween();
    ASSERT_NE(t, nullptr);
    // Both properties must move at the same time. In sequence the scale would wait for the
    // modulate to finish and still be 1 at half a second.
    t->set_parallel(true);
    t->tween_property<glm::vec4>(
        c, [c] { return c->get_modulate(); }, [c](glm::vec4 m) { c->set_modulate(m); }, glm::vec4(1, 1, 1, 0), 1.0);
    t->tween_property<glm::vec2>(
        c, [c] { return c->get_scale(); }, [c](glm::vec2 s) { c->set_scale(s); }, glm::vec2(2.0f), 1.0);
    // Half of the one-second run: alpha goes from 1 to 0 and is at 0.5, scale goes from 1 to 2 and
    // is at 1.5.
    f.tree.process_frame(0.5);
    EXPECT_NEAR(c->get_modulate().a, 0.5f, 0.01f);
    EXPECT_NEAR(c->get_scale().x, 1.5f, 0.01f);
    EXPECT_NEAR(max_alpha(f.ui->build_draw_list()), 0.5f, 0.01f);
    // A notch of 40 window pixels on top is 80 view units at half scale.
    f.ui->set_safe_area(CanvasRect{{0, 40}, {540, 920}});
    const auto insets = f.ui->get_safe_insets();
    EXPECT_FLOAT_EQ(insets[1], 80.0f);
    // The area ends at 40 + 920 = 960, the window's lower edge, so nothing is cut off there.
    EXPECT_FLOAT_EQ(insets[3], 0.0f);
}

// The overlay list is kept from frame to frame up to the first control that changed; what it
// holds then is what a first frame of the same page records from nothing.
TEST(Drawing, AKeptOverlayListMatchesOneRecordedFromNothing) {
    // Builds the same tree each time, so two pages differ only in the frames and changes they have
    // been through. The label pointers belong to the tree in the fixture and are valid only as
    // long as the page is.
    struct Page {
        UiFixture f;
        std::vector<Label*> labels;
        Control* panel = nullptr;
        Page() {
            auto* layer = f.add<CanvasLayer>("Top", 2);
            for (int i = 0; i < 4; ++i) {
                auto* l = f.add<Label>("Строка " + std::to_string(i));
                l->set_position({20.0f, 80.0f * static_cast<float>(i)});
                labels.push_back(l);
            }
            panel = layer->make_child<Label>("Над всеми");
        }
    };
    struct Case {
        const char* name;
        std::function<void(Page&)> change;
    };
    // The cases move the first change around: nowhere, in the middle, at the very start, at the
    // last label, in a new control, and on the separate layer. Each leaves a different part of the
    // kept list to be reused.
    const Case cases[] = {
        {"nothing", [](Page&) {}},
        {"a middle label's text", [](Page& p) { p.labels[1]->set_text("Другая, длиннее строка"); }},
        {"the first label hidden", [](Page& p) { p.labels[0]->hide(); }},
        {"the last label dimmed", [](Page& p) { p.labels[3]->set_modulate({1, 1, 1, 0.5f}); }},
        {"a label added", [](Page& p) { p.f.add<Label>("Новая"); }},
        {"the layer's label moved", [](Page& p) { p.panel->set_position({300.0f, 10.0f}); }},
    };
    // Vertices are compared byte for byte, so even the last bit of a coordinate counts. The sizes
    // are asserted first to keep memcmp and the batch loop inside both lists; a failed assert
    // leaves only this lambda, and the remaining cases still run.
    auto same = [](const CanvasDrawList& a, const CanvasDrawList& b, const std::string& what) {
        ASSERT_EQ(a.vertices().size(), b.vertices().size()) << what;
        EXPECT_EQ(0, std::memcmp(a.vertices().data(), b.vertices().data(), a.vertices().size() * sizeof(CanvasVertex)))
            << what;
        EXPECT_EQ(a.indices(), b.indices()) << what;
        ASSERT_EQ(a.batches().size(), b.batches().size()) << what;
        for (size_t i = 0; i < a.batches().size(); ++i) {
            EXPECT_EQ(a.batches()[i].texture, b.batches()[i].texture) << what;
            EXPECT_EQ(a.batches()[i].first_index, b.batches()[i].first_index) << what;
            EXPECT_EQ(a.batches()[i].index_count, b.batches()[i].index_count) << what;
            EXPECT_EQ(a.batches()[i].clip, b.batches()[i].clip) << what;
        }
    };
    for (const Case& c : cases) {
        Page kept;
        // This frame fills the list that the next one may keep. Without it both pages would record
        // from nothing and the comparison would prove nothing.
        kept.f.ui->build_draw_list();
        c.change(kept);
        const CanvasDrawList& second = kept.f.ui->build_draw_list();
        Page fresh;
        c.change(fresh);
        same(second, fresh.f.ui->build_draw_list(), c.name);
        // What the second frame kept in front is marked as settled for the renderer.
        EXPECT_LE(second.get_settled_indices(), second.indices().size()) << c.name;
    }
    // Nothing changed: the whole list is settled, nothing new to upload.
    Page still;
    still.f.ui->build_draw_list();
    const CanvasDrawList& again = still.f.ui->build_draw_list();
    EXPECT_EQ(again.get_settled_vertices(), again.vertices().size());
    EXPECT_EQ(again.get_settled_indices(), again.indices().size());
}
