// A new player's first three story days through the main screen, with seeded strokes as a
// player makes them, and the game closed and opened again on the same profile after day 1:
// the walk's eye never enters a fence, a gate, a wall, a neighbour or a drawn plant, no
// neighbour is introduced twice, and the tutorial's lessons are never said into a meeting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/testing/harness.h"
#include "game/main/app_objects.h"
#include "game/main/main_screen.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/strike/plant_kit.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/encounter_panel.h"
#include "game/ui/evening_scene.h"
#include "game/ui/village_map_page.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/mesh_kit.h"
#include "game/world/npc.h"
#include "game/world/npc_builder.h"  // the figure
#include "game/world/street.h"
#include "game/world/walk_rig.h"
#include "tests/support/test_support.h"

namespace {

using State = MainScreen::State;

// Closer than this to a surface the near plane (5 cm) opens it up.
constexpr float TOUCH_M = 0.1f;
// The walker's body: a column this thick under the eye, from knee height up.
constexpr float BODY_M = 0.12f;
// World heights, not depths below the eye. With the 0.12 m radius the two points cover 0.23 to
// 0.47 m and 0.53 to 0.77 m, so the column starts above the 0.2 m under which Solid drops
// triangles.
constexpr float BODY_HEIGHTS[] = {0.35f, 0.65f};

// Sorts p by region: the three corners and three edges first, each with an early return, then the
// face. For a=(0,0,0), b=(1,0,0), c=(0,0,1) and p=(0.25,1,0.25) no early return holds; va=0.5,
// vb=0.25 and vc=0.25 give (0.25,0,0.25).
glm::vec3 closest_on_triangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // d1 - d3 equals the squared length of ab, so the quotient is the fraction of the way from a
    // to b.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // va, vb and vc are the unscaled weights of a, b and c; dividing by their sum makes them add
    // up to 1.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Whether the segment p..q passes through the triangle (either face).
bool segment_crosses(const glm::vec3& p, const glm::vec3& q, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 d = q - p, e1 = b - a, e2 = c - a;
    const glm::vec3 h = glm::cross(d, e2);
    const float det = glm::dot(e1, h);
    // det shrinks with the step's length and the triangle's area as well as with the angle. A step
    // along the plane, a step of no length and a triangle without area all end here, before the
    // divisions.
    if (std::fabs(det) < 1e-9f) return false;
    const glm::vec3 s = p - a;
    const float u = glm::dot(s, h) / det;
    if (u < 0.0f || u > 1.0f) return false;
    const glm::vec3 qv = glm::cross(s, e1);
    const float v = glm::dot(d, qv) / det;
    if (v < 0.0f || u + v > 1.0f) return false;
    // t is the fraction of the step at which it meets the plane; outside 0 to 1 the plane lies
    // behind p or beyond q.
    const float t = glm::dot(e2, qv) / det;
    return t >= 0.0f && t <= 1.0f;
}

// The standing triangles of one mesh (those reaching above knee height), filed in half-metre
// cells of its own floor plan, so an eye finds the few near it.
struct Solid {
    static constexpr float CELL = 0.5f;
    // Three corners in a row per triangle, with no index list: triangle t starts at t * 3.
    std::vector<glm::vec3> tris;
    // Holds triangle numbers. A triangle is filed under each cell its widened box overlaps, so a
    // query reads one cell and no neighbours.
    std::unordered_map<int64_t, std::vector<uint32_t>> cells;

    // x fills the upper 32 bits and z the lower. The unsigned cast stops a negative z from
    // spreading its sign into the half of x: (1, -1) becomes 0x00000001FFFFFFFF.
    static int64_t cell_key(int x, int z) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(z); }
    explicit Solid(const MeshData& m) {
        const size_t n = m.indices.empty() ? m.positions.size() : m.indices.size();
        const auto at = [&](size_t i) { return m.positions[m.indices.empty() ? i : m.indices[i]]; };
        // Corners left over after the last full triple are ignored, and a mesh with fewer than
        // three gives an empty Solid that nothing touches.
        for (size_t i = 0; i + 2 < n; i += 3) {
            const glm::vec3 a = at(i), b = at(i + 1), c = at(i + 2);
            // The highest corner decides, in the mesh's own frame: a plank from 0 to 1 m stays
            // whole.
            if (std::max({a.y, b.y, c.y}) < 0.2f) continue;  // the ground and what lies on it
            const uint32_t t = static_cast<uint32_t>(tris.size() / 3);
            tris.insert(tris.end(), {a, b, c});
            // Widened by the larger of the two radii, so that looking in the point's own cell is
            // enough. A wall at x = 0.45 reaches 0.57 and is filed in cell 1 too, where a point at
            // 0.55 finds it. A radius above BODY_M in touches() would need a wider margin here.
            const glm::vec3 lo = glm::min(glm::min(a, b), c) - BODY_M, hi = glm::max(glm::max(a, b), c) + BODY_M;
            for (int x = static_cast<int>(std::floor(lo.x / CELL)); x <= static_cast<int>(std::floor(hi.x / CELL)); ++x)
                for (int z = static_cast<int>(std::floor(lo.z / CELL)); z <= static_cast<int>(std::floor(hi.z / CELL)); ++z)
                    cells[cell_key(x, z)].push_back(t);
        }
    }
    // Whether the eye (this mesh's frame) touches a triangle, or its step from `was` went
    // through one; or the walker's body below it (points at `body`, the same frame) does.
    bool met(const glm::vec3& eye, const glm::vec3& was, const std::vector<glm::vec3>& body) const {
        // Only the eye has its step tested; the body points are tested by distance alone.
        if (touches(eye, TOUCH_M, &was)) return true;
        for (const glm::vec3& p : body)
            if (touches(p, BODY_M, nullptr)) return true;
        return false;
    }
    bool touches(const glm::vec3& p, float radius, const glm::vec3* was) const {
        const auto found = cells.find(cell_key(static_cast<int>(std::floor(p.x / CELL)), static_cast<int>(std::floor(p.z / CELL))));
        if (found == cells.end()) return false;
        for (uint32_t t : found->second) {
            const glm::vec3 &a = tris[t * 3], &b = tris[t * 3 + 1], &c = tris[t * 3 + 2];
            if (glm::length(p - closest_on_triangle(p, a, b, c)) < radius) return true;
            // Catches a thin surface passed between two frames, when neither end is near it. A
            // move of a metre or more counts as a jump, not a step, which also discards the
            // made-up starting point of a later day.
            if (was && glm::length(p - *was) < 1.0f && segment_crosses(*was, p, a, b, c)) return true;
        }
        return false;
    }
};

struct Walk {
    std::vector<std::string> met;  // "day N: what the eye entered, at d m"
    std::map<std::string, int> introductions;  // encounter id -> its first talk opened
    std::map<std::string, int> meetings;       // encounter id -> dialogues opened
    // Frames without a director, camera or day world are not counted; those of the walk home after
    // the day are.
    int frames_checked = 0;
    // Grows once per plant and frame: a plant within a metre for 30 frames adds 30.
    int plants_passed = 0;  // plants the eye came within a metre of
    std::map<std::string, int> lessons;        // tutorial cue -> lines started
    std::vector<std::string> lessons_in_talk;  // "day N: cue" said while a meeting was open
};

// Outlives the harnesses it opens: the profile folder, the findings, the mesh caches and the
// random sequence carry over when the game is opened again.
struct Days {
    TempDir user;
    Walk walk;
    std::map<std::string, std::unique_ptr<Solid>> street_solids;
    std::map<std::string, std::unique_ptr<Solid>> npc_solids;
    // One sequence runs through all three days, so an extra draw on day 1 changes the strokes of
    // days 2 and 3.
    std::mt19937 rng{1985};

    std::unique_ptr<Harness> open() {
        HarnessOptions o;
        o.scene = [] { return make_main_screen(engine_services().app->get_tree()); };
        o.res_root = test_res_dir();
        o.user_dir = user.str();
        o.delta = 1.0 / 30.0;
        o.size = {720, 1280};
        return std::make_unique<Harness>(o);
    }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    // Solids are cached by mesh key, not by shown id, so pieces with the same key share one. The
    // part before the colon picks the builder: "jn" and "lm" pass the rest on as a name, anything
    // else is a chunk whose rest is read as a number.
    const Solid& street_solid(Street& street, const std::string& key) {
        auto& slot = street_solids[key];
        if (!slot) {
            MeshKit kit;
            const size_t colon = key.find(':');
            const std::string first = key.substr(0, colon), second = colon == std::string::npos ? "" : key.substr(colon + 1);
            if (first == "jn") street.build_junction_kit(second, kit);
            else if (first == "lm") street.build_landmark_kit(second, kit);
            else street.build_chunk_kit(first, std::atoi(second.c_str()), kit);
            // Solid copies the triangles it keeps, so the kit may go at the end of this block.
            slot = std::make_unique<Solid>(kit.data());
        }
        return *slot;
    }
    const Solid& npc_solid(const Npc& npc) {
        // The sign keeps a mirrored figure apart from the plain one of the same kind. The first
        // neighbour seen of each pair supplies the mesh for the later ones.
        auto& slot = npc_solids[npc.kind + (npc.is_mirrored() ? "-" : "+")];
        if (!slot) slot = std::make_unique<Solid>(npc.figure().mesh);
        return *slot;
    }

    // Checks one frame and must follow each step of the harness, since `was` has to hold the eye
    // of the frame before.
    void look(MainScreen& main, int day, glm::vec3& was) {
        DayDirector* dir = main.director;
        if (!dir || !dir->rig || !dir->rig->get_camera() || !dir->day_world()) return;
        const glm::vec3 eye = dir->rig->get_camera()->get_global_position();
        // The very first frame has no earlier eye, so its step has no length. This copy must be
        // taken before `was` is overwritten below.
        const glm::vec3 from = walk.frames_checked == 0 ? eye : was;
        std::vector<glm::vec3> body;
        for (float y : BODY_HEIGHTS) body.emplace_back(eye.x, y, eye.z);
        const auto into = [&body](const Transform3D& inv) {
            std::vector<glm::vec3> out;
            for (const glm::vec3& p : body) out.push_back(inv.xform(p));
            return out;
        };
        was = eye;
        ++walk.frames_checked;
        const auto note = [&](const std::string& what) {
            // The first 20 findings are enough for a report; an eye stuck in a fence would
            // otherwise add one each frame.
            if (walk.met.size() < 20)
                walk.met.push_back("day " + std::to_string(day) + ": " + what + " at " + std::to_string(dir->distance) + " m");
        };
        if (Street* street = dir->day_world()->get_street()) {
            for (const std::string& id : street->shown_ids()) {
                MeshInstance3D* node = street->shown_node(id);
                if (!node || !node->is_visible_in_tree()) continue;
                // The eye is brought into the mesh's frame instead of the mesh into the world,
                // which lets one cached Solid serve wherever the piece stands. The radii are
                // metres only while the node is unscaled.
                const Transform3D inv = node->get_global_transform().affine_inverse();
                if (street_solid(*street, street->shown_entry(id).key).met(inv.xform(eye), inv.xform(from), into(inv)))
                    note("the street piece " + id);
            }
        }
        for (const auto& entry : dir->live()) {
            Node3D* node = entry->node.get();
            if (!node) continue;
            const glm::vec3 base = node->get_global_position();
            // Distance on the floor plan, to spare far plants the pass over their vertices.
            if (glm::length(glm::vec2(base.x - eye.x, base.z - eye.z)) > 3.0f) continue;
            if (auto* stalk = dynamic_cast<WeedStalk*>(node)) {
                MeshInstance3D* visual = stalk->get_visual();
                if (!visual || !stalk->get_look() || !visual->is_visible_in_tree()) continue;
                const Transform3D at = visual->get_global_transform();
                // Starts inside out, so the first vertex sets both corners and a look without
                // vertices contains nothing. The world box is rebuilt each frame from the current
                // transform; an eye between the leaves but within the box counts as inside.
                glm::vec3 lo(1e9f), hi(-1e9f);
                for (const glm::vec3& p : stalk->get_look()->data.positions) {
                    lo = glm::min(lo, at.xform(p));
                    hi = glm::max(hi, at.xform(p));
                }
                if (glm::length(glm::vec2(base.x - eye.x, base.z - eye.z)) < 1.0f) ++walk.plants_passed;
                if (glm::all(glm::greaterThanEqual(eye, lo)) && glm::all(glm::lessThanEqual(eye, hi)))
                    note("a drawn " + stalk->kind);
            }
        }
        std::vector<Node*> stack{dir->get_tree()->get_root()};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            // Children are pushed before the filters below, so the search goes on beneath nodes
            // that are no neighbours.
            for (int i = 0; i < n->get_child_count(); ++i) stack.push_back(n->get_child(i));
            auto* npc = dynamic_cast<Npc*>(n);
            if (!npc || !npc->is_visible_in_tree()) continue;
            auto* body = dynamic_cast<Node3D*>(npc->find_child("Body"));
            if (!body) continue;
            const Transform3D inv = body->get_global_transform().affine_inverse();
            if (npc_solid(*npc).met(inv.xform(eye), inv.xform(from), into(inv))) note("the " + npc->kind);
        }
    }

    // Plays the main screen's story day from the title to the title again.
    void play_day(Harness& h, int day) {
        // A failed ASSERT returns from this function only, so the caller still goes on to the next
        // day.
        auto* main = h.find_as<MainScreen>("/root/Main");
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(main->state, State::Title);
        // The days must be played in order on one profile. On day 2 this also shows that the
        // reopened game kept day 1.
        ASSERT_EQ(main->next_day(), day);
        EncounterPanel* panel = main->director->encounter_panel.get();
        ASSERT_NE(panel, nullptr);
        // Maps the id of the opening line of each encounter's talk 0 to the encounter: hearing
        // that line is what counts as an introduction.
        std::map<std::string, std::string> first_lines;
        for (const std::string& id : panel->ids())
            if (const std::vector<EncounterLine> talk = panel->talk_lines(id, 0); !talk.empty())
                first_lines[talk.front().id] = id;
        const auto heard = panel->line_said.connect(nullptr, [this, first_lines](std::string, std::string line) {
            if (auto it = first_lines.find(line); it != first_lines.end()) ++walk.introductions[it->second];
        });
        const auto shown = main->director->encounter_shown.connect(nullptr, [this](std::string id) { ++walk.meetings[id]; });
        auto* voice = h.find_as<VoiceDirector>("/root/Voice");
        ASSERT_NE(voice, nullptr);
        DayDirector* dir = main->director;
        // Connected before start_day, like the two above, so that the day's first lines are
        // counted.
        const auto spoken = voice->line_started.connect(nullptr, [this, voice, dir, day](std::string, std::string, double) {
            const std::string event = voice->current.event;
            if (event.rfind("tut_", 0) != 0) return;
            ++walk.lessons[event];
            using Mode = DayDirector::Mode;
            if (dir->mode == Mode::Encounter || dir->mode == Mode::Bet || dir->mode == Mode::Garden)
                walk.lessons_in_talk.push_back("day " + std::to_string(day) + ": " + event);
        });
        main->start_day(day);
        glm::vec3 was(0.0f);
        // At 30 steps a second this allows 27000 steps; a day that hangs leaves the loop still in
        // State::Day and fails below.
        const double until = h.time() + 900.0;
        while (h.time() < until && main->state == State::Day) {
            if (main->map_page && main->map_page->is_visible() && !main->map_page->is_preview()) main->go_back();
            if (main->is_paused()) main->close_pause();
            // No number is drawn while a stroke is under way. After it the chance is one in four
            // per frame, a wait of about 0.13 s on average.
            if (h.input_done() && uniform(0.0f, 1.0f) < 0.25f) {
                const float y = uniform(0.55f, 0.8f);
                const bool rightward = uniform(0.0f, 1.0f) < 0.5f;
                // Fractions of the window, y downwards: a rightward stroke at y = 0.6 with a rise
                // of 0.05 goes from (0.15, 0.6) to (0.85, 0.55).
                h.swipe({rightward ? 0.15f : 0.85f, y}, {rightward ? 0.85f : 0.15f, y - uniform(0.0f, 0.08f)},
                        uniform(0.1f, 0.25f));
            }
            h.step(1);
            look(*main, day, was);
        }
        ASSERT_NE(main->state, State::Day) << "day " << day << " did not end";
        ASSERT_NE(main->state, State::DayOver) << "day " << day << " was lost";
        // The walk home is checked as well, for at most 600 frames, or 20 s.
        for (int i = 0; i < 600 && main->state != State::Evening; ++i) {
            h.step(1);
            look(*main, day, was);
        }
        for (int page = 0; page < 12 && main->state == State::Evening; ++page) {
            main->evening->advance();
            h.step_seconds(0.2);
        }
        h.step_seconds(3.0);
        EXPECT_EQ(main->state, State::Title) << MainScreen::state_name(main->state);
        // Days 2 and 3 share one harness. Handlers left connected would count day 3 twice and
        // report each neighbour met then as introduced again.
        panel->line_said.disconnect(heard);
        main->director->encounter_shown.disconnect(shown);
        voice->line_started.disconnect(spoken);
    }
};

// The three days are played once; each test reads what they left.
const Walk& first_days() {
    // Runs on the first call, whichever test makes it, so each test also works alone.
    static const Walk walk = [] {
        Days days;
        {
            // The inner block destroys the first harness before the second opens on the same
            // folder.
            std::unique_ptr<Harness> h = days.open();
            EXPECT_TRUE(h->ok());
            days.play_day(*h, 1);
        }
        std::unique_ptr<Harness> h = days.open();  // the game closed and opened again
        days.play_day(*h, 2);
        days.play_day(*h, 3);
        return days.walk;
    }();
    return walk;
}

}  // namespace

TEST(FirstDaysScenario, TheEyeEntersNoFenceGateNeighbourOrDrawnPlant) {
    const Walk& walk = first_days();
    // 5400 frames, or 180 s at 30 a second: without enough walking an empty `met` would prove
    // nothing.
    EXPECT_GT(walk.frames_checked, 3 * 60 * 30);
    EXPECT_GT(walk.plants_passed, 0);
    EXPECT_TRUE(walk.met.empty()) << ::testing::PrintToString(walk.met);
}

TEST(FirstDaysScenario, NoNeighbourIsIntroducedTwice) {
    const Walk& walk = first_days();
    // Makes sure that first lines are recognised at all; with no introductions the last loop would
    // pass unrun.
    ASSERT_EQ(walk.introductions.count("grandpa"), 1u);
    int again = 0;
    // Counts encounters opened more than once, since only a second meeting could bring a second
    // introduction.
    for (const auto& [id, n] : walk.meetings) again += n > 1 ? 1 : 0;
    EXPECT_GT(again, 0) << "nobody was met twice: the days showed no repeat";
    for (const auto& [id, n] : walk.introductions) EXPECT_EQ(n, 1) << id;
}

TEST(FirstDaysScenario, TheTutorialsLessonsWaitForTheMeetingsEnd) {
    const Walk& walk = first_days();
    // Each of these lessons must have been heard, or the empty list below would say nothing about
    // their timing.
    for (const char* cue : {"tut_tuft", "tut_flowers", "tut_stick"}) EXPECT_GT(walk.lessons.count(cue), 0u) << cue;
    EXPECT_TRUE(walk.lessons_in_talk.empty()) << ::testing::PrintToString(walk.lessons_in_talk);
}
