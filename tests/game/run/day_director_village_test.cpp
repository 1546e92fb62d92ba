// Village days in the director: a stretch cut around its junction, the junction offer on
// signposts and the choice (by cutting a bush or by waiting), the signpost text, the corner
// and new-street lines, the village encounter pick and the resume on the route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/run/stretch_plan.h"
#include "game/strike/swipe_tracker.h"
#include "game/voice/voice_director.h"
#include "game/world/walk_rig.h"
#include "tests/game/run/fake_encounter_page.h"
#include "tests/game/run/village_day_fixture.h"

namespace {

// One frame at 30 frames a second. The tests turn seconds into frame counts by dividing by this,
// so 5.9 s is about 177 frames; the cast to int can drop one when the quotient lands just under a
// whole number.
constexpr double DT = 1.0 / 30.0;

// Both ends are exclusive, so an item placed exactly on the edge of a window does not count as
// inside it. Bushes are skipped because they are the signposts of a junction and may stand where
// ordinary items may not.
bool any_between(const std::vector<StretchItem>& items, double from, double to) {
    for (const StretchItem& it : items)
        if (it.type != "bush" && it.d > from && it.d < to) return true;
    return false;
}

// The lattice with every street meeting the kiosk, the geese and Vitka.
OrderedDict meeting_lattice() {
    OrderedDict json = lattice_village_json();
    // Overwrites whatever list a street had, so the route drawn cannot change which encounters are
    // possible. The watchman and grandpa are left out on purpose: the pick cases need one regular
    // that no street meets and one introduction that works without being listed.
    for (OrderedDict& s : json["streets"]) s["meet"] = OrderedDict::array({"kiosk", "geese", "swap"});
    return json;
}

}  // namespace

TEST(DayDirectorVillage, ASettledJunctionCutsItsStretchAndKeepsTheCornerClear) {
    VillageDay v(tee_village_json(), village_table({village_day_json(2, true)}));
    v.dir->start_day(1);
    const RouteJunction& j = v.route().junctions.at(0);
    // Stretches are 48 m long, so stretch 1 runs from 48 to 96 and its middle is 72.
    ASSERT_NEAR(j.d, 72.0, 1e-9);  // the middle of stretch 1
    while (v.dir->stretch < 1) v.frame(DT);
    const StretchPlan& plan = v.dir->current_plan();
    ASSERT_FALSE(plan.items.empty());
    // The corner's clear window reaches from 5 m before the junction to 4 m after it, here 67 to
    // 76.
    EXPECT_FALSE(any_between(plan.items, 72.0 - 5.0, j.d + 4.0));
    // These two checks keep the empty window from passing trivially: both halves of the cut
    // stretch must hold something of their own.
    EXPECT_TRUE(any_between(plan.items, 48.0, 67.0));
    EXPECT_TRUE(any_between(plan.items, j.d + 4.0, 96.0));
    // The stretch is planned in two parts around the corner, and the joined list must still be
    // ordered by distance.
    EXPECT_TRUE(std::is_sorted(plan.items.begin(), plan.items.end(),
                               [](const StretchItem& a, const StretchItem& b) { return a.d < b.d; }));
    EXPECT_FALSE(v.dir->pending_part_b());
    EXPECT_TRUE(v.offered.empty());  // no choice there: no signposts
}

TEST(DayDirectorVillage, AnOpenJunctionWaitsOnSignpostsAndTakesTheChoice) {
    // The sign of the cut is the side of the bush: 1 is right, -1 is left.
    struct Case { const char* name; int cut; };  // 0: wait for the timeout
    const Case cases[] = {{"waited", 0}, {"right bush cut", 1}, {"left bush cut", -1}};
    for (const Case& c : cases) {
        VillageDay v(lattice_village_json(), village_table({village_day_json(4, true)}));
        v.dir->start_day(1);
        // A copy, not a reference: the choice changes the route's junction in place, and the later
        // checks need its distance and options as they were before.
        const RouteJunction open = v.route().junctions.at(1);
        ASSERT_EQ(open.options.size(), 2u);
        while (v.offered.empty()) v.frame(DT);
        const ForkOffer offer = v.dir->get_fork();
        ASSERT_TRUE(offer.j) << c.name;
        EXPECT_EQ(*offer.j, 1);
        EXPECT_EQ(offer.left, open.options[0]);
        EXPECT_EQ(offer.right, open.options[1]);
        // The offer's distance is that of the bushes, which stand BUSH_BEFORE metres short of the
        // junction itself.
        EXPECT_NEAR(offer.d, open.d - DayDirector::BUSH_BEFORE, 1e-9);
        // The second part waits for the choice: nothing is planned past the first part.
        ASSERT_TRUE(v.dir->pending_part_b());
        // The queue is copied into a vector for the helper, and 1e9 stands for no upper limit. The
        // lower edge is the start of the clear window, so the first part may fill the road right
        // up to it.
        EXPECT_FALSE(any_between({v.dir->planned_items().begin(), v.dir->planned_items().end()}, open.d - 5.0, 1e9));
        while (v.dir->mode != DayDirector::Mode::Fork) v.frame(DT);
        // Both bushes stand with their three-line boards.
        int bushes = 0;
        for (const auto& t : v.dir->live())
            if (t->item.type == "bush") {
                ++bushes;
                // Each board must carry the text of its own side, so swapped labels would fail
                // even with both bushes present.
                EXPECT_EQ(t->item.label, v.dir->sign_text(1, t->item.side < 0 ? offer.left : offer.right));
            }
        EXPECT_EQ(bushes, 2);
        if (c.cut != 0) {
            ASSERT_TRUE(v.cut_bush(c.cut)) << c.name;
        } else {
            // Brackets the timeout: nothing is taken after about 5.9 s of standing, and the next
            // 0.2 s must bring the choice. The extra frame makes up for one lost in the cast to
            // int.
            for (int i = 0; i < static_cast<int>(5.9 / DT); ++i) v.frame(DT);
            EXPECT_TRUE(v.taken.empty()) << c.name;
            for (int i = 0; i < static_cast<int>(0.2 / DT) + 1; ++i) v.frame(DT);
        }
        // Waiting must end like a cut on the left, so a cut of 0 maps to -1 here.
        const int side = c.cut > 0 ? 1 : -1;
        const std::string street = side < 0 ? offer.left : offer.right;
        ASSERT_EQ(v.taken.size(), 1u) << c.name;
        EXPECT_EQ(v.taken[0], std::make_pair(side, street)) << c.name;
        const RouteJunction& now = v.route().junctions[1];
        EXPECT_EQ(now.out, street);
        EXPECT_EQ(now.taken, side);
        // The turn is worked out afresh from the direction of the leg walked in on and the
        // direction of the chosen street out of the node. The side of the bush is not enough: with
        // two options, one of them may lead straight on.
        const int turn = VillageMap::turn_of(v.route().legs[1].dir, v.map.dir_from(street, now.node));
        EXPECT_EQ(v.dir->last_turn, turn == 0 ? "straight" : (turn < 0 ? "left" : "right")) << c.name;
        EXPECT_EQ(v.dir->mode, DayDirector::Mode::Walk);
        EXPECT_TRUE(v.dir->get_fork().is_empty());
        EXPECT_FALSE(v.dir->pending_part_b());
        // The bush that was not cut has to go as well, not just the chosen one.
        for (const auto& t : v.dir->live()) EXPECT_NE(t->item.type, "bush");
        // The second part came into the queue (some of it spawned at once) and counts toward
        // the stretch's par.
        std::vector<StretchItem> queued(v.dir->planned_items().begin(), v.dir->planned_items().end());
        // Items leave the queue once they spawn, so the live ones are put back in to see the whole
        // second part.
        for (const auto& t : v.dir->live()) queued.push_back(t->item);
        EXPECT_FALSE(any_between(queued, open.d - 5.0, open.d + 4.0)) << c.name;
        // 144 is the end of stretch 2, three times 48 m.
        EXPECT_TRUE(any_between(queued, open.d + 4.0, 144.0)) << c.name;
        EXPECT_TRUE(any_between(v.dir->current_plan().items, open.d + 4.0, 144.0)) << c.name;
        while (v.finished == 0 && v.dir->distance < 400.0) v.frame(DT);
        // The distance limit in the loop only stops a day that never ends; the finish signal must
        // have come exactly once.
        EXPECT_EQ(v.finished, 1) << c.name;
    }
}

TEST(DayDirectorVillage, SignpostsSayTheTurnTheStreetAndItsPromise) {
    VillageDay v(tee_village_json(true), village_table({village_day_json(2)}));
    v.dir->start_day(1);
    // The texts below hold only for this node, since the turn words depend on the direction from
    // which the route enters it.
    ASSERT_EQ(v.route().junctions.at(0).node, "j");
    EXPECT_EQ(v.dir->sign_text(0, "west"), "Налево:\nул. Западная\nЯблоки!");   // the way's sign first
    // A street without a sign of its own shows its id on the second line, and one without a
    // promise gets the stock third line.
    EXPECT_EQ(v.dir->sign_text(0, "east"), "Направо:\neast\nТишь да заборы");   // then its promise
    EXPECT_EQ(v.dir->sign_text(0, "north"), "Прямо:\nnorth\nТишь да заборы");
    // An index past the route's junctions gives an empty text instead of reading out of range.
    EXPECT_EQ(v.dir->sign_text(5, "west"), "");
}

TEST(DayDirectorVillage, CornerLinesAndNewStreets) {
    struct Case { int day; bool walked_before; const char* turn_line; int new_lines; };
    // On day 1 no street is announced as new, though none has been walked yet. On day 2 an unknown
    // street replaces the corner line, and a known one brings the corner line back.
    const Case cases[] = {{1, false, "corner", 0}, {2, false, "new_street", 1}, {2, true, "corner", 0}};
    for (const Case& c : cases) {
        VillageDay v(tee_village_json(), village_table({village_day_json(2), village_day_json(2)}));
        // Home and both arms of the tee are marked as walked, so the result does not depend on
        // which arm the route draws.
        if (c.walked_before) v.run->map_streets = {"home", "west", "east"};
        v.dir->start_day(c.day);
        const RouteJunction j = v.route().junctions.at(0);
        while (!v.turns().get_turn()) v.frame(DT);
        // The corner line is built from the turn and the theme of the street ahead, in the form
        // corner_left_ followed by the theme. A turn of 0 would read as right here, which is why
        // the map without the straight way is used.
        const std::string expected = std::string(c.turn_line) == "corner"
                                         ? "corner_" + std::string(j.turn < 0 ? "left" : "right") + "_" + v.map.theme_of(j.out)
                                         : std::string("new_street");
        EXPECT_NE(std::find(v.said.begin(), v.said.end(), expected), v.said.end()) << c.day << " " << expected;
        while (v.turns().leg < 1) v.frame(DT);
        // Counted only after the walker is on the new leg, so a second announcement on entering
        // the street would show up as 2.
        EXPECT_EQ(std::count(v.said.begin(), v.said.end(), "new_street"), c.new_lines) << c.day;
        while (v.turns().get_turn()) v.frame(DT);
        // Swipes must work again once the turn is over, or the rest of the day could not be
        // played.
        EXPECT_TRUE(v.dir->tracker->is_touch_enabled());
    }
}

TEST(DayDirectorVillage, TheVillagePickHonoursIntroductionsStreetsCornersAndRepeats) {
    // The keys are laid over the day's table. The met and last values reach the director only
    // through a resume, so they have no effect in cases at stretch 0. A last of -100 puts the
    // previous encounter far enough back for the gap not to matter, and an empty want means no
    // encounter is planned.
    struct Case {
        const char* name;
        int stretch;
        OrderedDict keys;
        OrderedDict met;
        int last;
        std::string want;
    };
    const auto names = [](std::initializer_list<const char*> ids) {
        OrderedDict a = OrderedDict::array();
        for (const char* id : ids) a.push_back(id);
        return a;
    };
    // Two cases turn on counted stretches. With a repeat of 2, a kiosk met at -1 may come again at
    // stretch 1, since 1 - (-1) = 2. With the last encounter at 0, stretch 1 is only one further
    // on and the gap blocks the pick.
    const Case cases[] = {
        {"an introduction on any street", 0, {{"intro", {{"grandpa", 1}}}}, OrderedDict::object(), -100, "grandpa"},
        {"no introduction two stretches from the end", 2, {{"intro", {{"grandpa", 1}}}}, OrderedDict::object(), -100, ""},
        {"no geese before a corner", 0, {{"intro", {{"geese", 1}}}, {"encounters", names({"geese"})}},
         OrderedDict::object(), -100, ""},
        {"an introduction soon holds the rest back", 0,
         {{"intro", {{"grandpa", 2}}}, {"encounters", names({"kiosk"})}}, OrderedDict::object(), -100, ""},
        {"a regular on the street's list", 0, {{"encounters", names({"kiosk"})}}, OrderedDict::object(), -100, "kiosk"},
        {"a regular the street does not meet", 0, {{"encounters", names({"watchman"})}}, OrderedDict::object(), -100, ""},
        {"once a day, on the street", 0, {{"once", {{"swap", 1}}}}, OrderedDict::object(), -100, "swap"},
        {"once a day, off the street", 0, {{"once", {{"watchman", 1}}}}, OrderedDict::object(), -100, ""},
        {"met today and no repeat", 1, {{"encounters", names({"kiosk"})}}, {{"kiosk", -1}}, -1, ""},
        {"met today, may repeat", 1, {{"encounters", names({"kiosk"})}, {"repeat", {{"kiosk", 2}}}}, {{"kiosk", -1}}, -1,
         "kiosk"},
        {"within the gap", 1, {{"encounters", names({"kiosk"})}}, OrderedDict::object(), 0, ""},
    };
    for (const Case& c : cases) {
        OrderedDict day = village_day_json(4);
        // With a certain chance, an empty pick can only come from one of the rules and not from an
        // unlucky draw.
        day["encounter_chance"] = 1.0;
        for (auto it = c.keys.begin(); it != c.keys.end(); ++it) day[it.key()] = it.value();
        VillageDay v(meeting_lattice(), village_table({day}));
        auto* page = v.tree.get_root()->add_child(std::make_unique<FakeEncounterPage>());
        // The page is bound before the day begins because the pick for the opening stretch is read
        // straight after the start or resume, with no frame run in between.
        v.dir->bind_encounter_page(page);
        if (c.stretch == 0) {
            v.dir->start_day(1);
        } else {
            // A hand-written save is the short way to a later stretch with a chosen history;
            // walking there could plan encounters of its own and spoil the met and last values.
            Dict director = {{"seed", 7}, {"stretch", c.stretch}, {"met", c.met}, {"last_encounter", c.last}};
            v.dir->resume_day(Dict{{"day", 1}, {"stretch", c.stretch}, {"director", director}});
        }
        ASSERT_EQ(v.dir->stretch, c.stretch) << c.name;
        EXPECT_EQ(v.dir->planned_encounter(), c.want) << c.name;
    }
}

TEST(DayDirectorVillage, ADayLeftInTheMiddleResumesOnItsRoute) {
    VillageDay a(lattice_village_json(), village_table({village_day_json(4, true)}));
    Dict saved;
    uint64_t plan_at_save = 0;
    std::vector<std::string> streets;
    int leg = -1;
    Transform3D frame;
    // Everything to compare later is captured inside the signal, at the very moment stretch 3
    // begins. Read after the loop, the walker would already have moved on and the frame or plan
    // could differ from the saved one.
    a.dir->stretch_started.connect(nullptr, [&](int i) {
        if (i != 3) return;
        // The state goes through its dictionary form and the run's own storage, so the test covers
        // what a real save would hold and not just the live object.
        a.run->save_day_progress(a.dir->resume_state().to_dict());
        saved = a.run->day_resume;
        plan_at_save = plan_hash(a.dir->current_plan());
        streets = a.route().street_list();
        leg = a.turns().leg;
        frame = a.turns().frame();
    });
    a.dir->start_day(1);
    while (a.offered.empty()) a.frame(DT);
    while (a.dir->mode != DayDirector::Mode::Fork) a.frame(DT);
    ASSERT_TRUE(a.cut_bush(1));
    const std::string chosen = a.taken.at(0).second;
    while (a.dir->stretch < 3) a.frame(DT);
    ASSERT_TRUE(saved.is_object());
    const DirectorState state = DirectorState::from_dict(saved["director"]);
    // Only the junction where the player chose is stored, as a pair of its index and the street.
    // Junction 0 was settled by the route itself and has no entry.
    EXPECT_EQ(state.choices, (std::vector<std::pair<int, std::string>>{{1, chosen}}));

    VillageDay b(lattice_village_json(), village_table({village_day_json(4, true)}));
    // The second day is never started, only resumed, so its route, leg and plan have to be rebuilt
    // from the saved dictionary alone.
    b.dir->resume_day(saved);
    ASSERT_NE(b.dir->get_route(), nullptr);
    EXPECT_EQ(b.route().street_list(), streets);
    EXPECT_EQ(b.route().junctions[1].out, chosen);
    EXPECT_EQ(b.turns().leg, leg);
    // Stretch 3 begins at 3 × 48 = 144 m.
    EXPECT_DOUBLE_EQ(b.dir->distance, 144.0);
    const Transform3D f = b.turns().frame();
    EXPECT_NEAR(glm::length(f.origin - frame.origin), 0.0f, 1e-4);
    // The origin alone would miss a wrong heading, so the rotated x axis is compared too.
    EXPECT_NEAR(glm::length(f.basis.xform(glm::vec3(1, 0, 0)) - frame.basis.xform(glm::vec3(1, 0, 0))), 0.0f, 1e-5);
    // Equal hashes show that the resumed stretch got the same items as the one being walked when
    // the day was saved.
    EXPECT_EQ(plan_hash(b.dir->current_plan()), plan_at_save);
    EXPECT_EQ(b.dir->path_id, b.route().street_at(144.0));
    EXPECT_TRUE(b.offered.empty());  // the replayed choice is not offered again
    while (b.finished == 0 && b.dir->distance < 400.0) b.frame(DT);
    EXPECT_EQ(b.finished, 1);
    EXPECT_NEAR(b.dir->distance, a.route().length, 1.0);

    // A stored choice that the route does not offer is dropped with a warning.
    Dict broken = saved;
    // Only the choice is spoiled; the rest of the save stays valid, so the warning can have no
    // other cause.
    broken["director"]["choices"] = Dict::array({Dict::array({1, "no_such_street"})});
    VillageDay c(lattice_village_json(), village_table({village_day_json(4, true)}));
    LogCapture log;
    c.dir->resume_day(broken);
    EXPECT_EQ(log.count_containing("DayDirector: resume choice 1"), 1);
    // A taken value of 0 means the junction is still undecided, as opposed to -1 or 1 after a
    // choice.
    EXPECT_EQ(c.route().junctions[1].taken, 0);
}

TEST(DayDirectorVillage, TheChimneyIsRemarkedOnceWhileWalkingTowardIt) {
    // The four-way map with the boiler-house street running north from the first junction:
    // its chimney (16 m along, no place given) stands 88 m ahead of home.
    OrderedDict json = tee_village_json(true);
    // Renaming the straight way is enough: the chimney belongs to the street's id, and the map's
    // shape stays the same.
    for (OrderedDict& s : json["streets"])
        if (s["id"] == "north") s["id"] = "k_kotelnoy";
    // The same day is run with the village switched off as a control, where the line must not be
    // asked for at all.
    for (bool village : {true, false}) {
        OrderedDict day = village_day_json(2);
        day["village"] = village;
        VillageDay v(json, village_table({day}));
        {
            // Captures the log only while the voice is being created; the scope ends before the
            // day is walked.
            LogCapture quiet;
            v.dir->voice = Handle<VoiceDirector>(v.tree.add_app_object(std::make_unique<VoiceDirector>()));
        }
        v.dir->start_day(1);
        // Asked once a second until the voice takes it (it may be busy with another line).
        while (v.dir->distance < 40.0) v.frame(DT);
        // Counts requests, not lines heard, so it may exceed 1 while the voice is busy. It serves
        // as the baseline: by 40 m the remark must have been taken, and the next 25 m may not add
        // another request.
        const auto asked = std::count(v.said.begin(), v.said.end(), "see_chimney");
        while (v.dir->distance < 65.0) v.frame(DT);
        EXPECT_EQ(std::count(v.said.begin(), v.said.end(), "see_chimney"), asked) << village;
        if (village)
            EXPECT_GE(asked, 1);
        else
            EXPECT_EQ(asked, 0);
    }
}

// The shipped day 1 in the shipped village, on its real seed: after the scripted openings the
// hero stops at the signposts of the first junction, hears the fork lesson again every 7 s and,
// left alone for the tutorial's 40 s, takes the left-most street.
TEST(DayDirectorVillage, TheShippedTutorialDayTeachesItsFork) {
    SceneTree tree;
    LogCapture quiet;
    register_world_scenes(tree.get_scenes());
    tree.add_app_object(std::make_unique<RunState>());
    auto* dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
    // The director is stepped by hand, so each frame has to advance both it and the tree by the
    // same DT, in the order used by the frame lambda below.
    dir->manual_clock = true;
    dir->seed_override = 442472076;
    dir->config_override["no_burns"] = true;
    std::vector<std::string> said;
    std::vector<std::pair<std::string, std::string>> offered;
    std::vector<std::pair<int, std::string>> taken;
    dir->said.connect(nullptr, [&](std::string e) { said.push_back(e); });
    dir->fork_offered.connect(nullptr, [&](std::string l, std::string r) { offered.emplace_back(l, r); });
    dir->fork_taken.connect(nullptr, [&](int s, std::string p) { taken.emplace_back(s, p); });
    const auto frame = [&] {
        dir->step(DT);
        tree.process_frame(DT);
    };
    dir->start_day(1);
    ASSERT_NE(dir->get_route(), nullptr);
    // Past the scripted openings: the walker is carried up to the second stretch.
    for (int guard = 0; dir->stretch < 1 && guard < 3000; ++guard) {
        // Forward is negative z. The walker is held 1 cm short of the 48 m boundary and crosses it
        // by a normal step, so the change of stretch runs as it would in play. The guard of 3000
        // frames is 100 s of game time.
        dir->rig->set_position(glm::vec3(0.0f, 0.0f, -47.99f));
        frame();
    }
    ASSERT_EQ(dir->stretch, 1);
    ASSERT_EQ(offered.size(), 1u);
    const std::vector<std::string> options = dir->get_route()->junctions[0].options;
    EXPECT_EQ(offered[0], std::make_pair(options[0], options[1]));
    for (int guard = 0; dir->mode != DayDirector::Mode::Fork && guard < 60 * 60; ++guard) {
        if (dir->distance < 63.0) dir->rig->set_position(glm::vec3(0.0f, 0.0f, -63.0f));  // past the held stick
        frame();
    }
    ASSERT_EQ(dir->mode, DayDirector::Mode::Fork);
    // The hero halts FORK_STOP metres before the bushes, which themselves stand BUSH_BEFORE metres
    // before the junction at 72 m.
    EXPECT_NEAR(dir->distance, 72.0 - DayDirector::BUSH_BEFORE - DayDirector::FORK_STOP, 0.05);
    // Drops whatever was said on the way and on arrival, so that the count below holds only the
    // repeats.
    said.clear();
    for (int i = 0; i < static_cast<int>(39.9 / DT); ++i) frame();
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(std::count(said.begin(), said.end(), "fork"), 5);  // at 7, 14, 21, 28, 35 s
    // Ten frames add a third of a second, taking the wait from about 39.9 s to just past 40 s.
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_EQ(taken.size(), 1u);
    // The street taken for an idle player is the first option, reported with the left side, -1.
    EXPECT_EQ(taken[0], std::make_pair(-1, options[0]));
    EXPECT_EQ(dir->mode, DayDirector::Mode::Walk);
}
