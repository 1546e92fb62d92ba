// The evening: which entries and pictures a day shows, the spoken line and the household's
// remark with the touch that cuts them, the page flow and its saves, the summary's stars,
// upgrade texts, stat points and two-tap skill pick, the pockets and the kept stick, and the
// picture frame's cover, wide and crop rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/user_files.h"
#include "engine/resources/resources.h"
#include "engine/ui/image.h"
#include "game/ui/evening_frame.h"
#include "game/ui/evening_scene.h"
#include "game/ui/hero_face.h"
#include "game/ui/skill_art.h"
#include "game/ui/skill_card.h"
#include "game/ui/stick_card.h"
#include "game/ui/tap_button.h"
#include "tests/game/ui/screen_fit.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// The entries differ in what they leave out, and the tests lean on that: t1 has a remark with a
// voice, t3 a remark without one, t4 a voice without a remark, t5 a softened text for bleeping.
// The table list has five entries and the kitchen list two, so a day can pick different positions
// in each. "bed" is a string on purpose, to show that a wrong type reads as an empty list.
const char* evenings_json = R"({
  "table": [
    {"id": "t1", "text": "Картошка.", "bg_speaker": "Мама", "bg": "Руки мыл?", "bg_voice": "mama"},
    {"id": "t2", "text": "Макароны."},
    {"id": "t3", "text": "Щи.", "bg_speaker": "Радио", "bg": "Концерт."},
    {"id": "t4", "text": "Варенье.", "bg_voice": "papa"},
    {"id": "t5", "text": "Чай.", "bleep": "Чаёк."}
  ],
  "kitchen": [
    {"id": "k1", "text": "Тарелки."},
    {"id": "k2", "text": "Огурцы."}
  ],
  "bed": "not a list"
})";

// Keyed by the event the voice director is asked for. "evening" waits behind the first page's
// narration, "level_up" ends the growth text, and the skill_get_ lines become the head above the
// skill cards once a skill is taken.
const char* lines_json = R"({
  "evening": [{"id": "evening_1", "text": "Серёжа, домой!", "speaker": "babka"}],
  "level_up": [{"id": "level_up_1", "text": "Я подрос!"}],
  "skill_get_spin": [{"id": "skill_get_spin_1", "text": "Вертушка!"}],
  "skill_get_tape": [{"id": "skill_get_tape_1", "text": "Изолента!"}],
  "skill_get_stare": [{"id": "skill_get_stare_1", "text": "Зырк!"}]
})";

// The ASSERT leaves just this helper when the save fails; the caller goes on and a later picture
// check reports it. The bytes are PNG even where the path ends in .jpg.
void write_picture(const std::filesystem::path& path, int w, int h, glm::vec4 color) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(Image(w, h, color).save_png(path.string()));  // stb reads it whatever its name
}

// A throwaway resource folder made the default root for the length of one test. The root and both
// picture caches are static state shared by the whole test program, so they are reset at both
// ends; otherwise pictures held from one test's folder could show up in the next.
struct Resfolder {
    TempDir dir;
    // The pictures are written with or without the data, so a test can take the texts away and
    // still expect pictures. Only kitchen has a numbered file, and bed has no file at all, which
    // gives the numbered, common and absent cases. The root is switched after the files exist.
    explicit Resfolder(bool with_data = true) {
        if (with_data) {
            std::filesystem::create_directories(dir.path() / "data");
            write_text_file(dir.path() / "data/evenings_1985.json", evenings_json);
            write_text_file(dir.path() / "data/lines_1985.json", lines_json);
        }
        write_picture(dir.path() / "art/evening/table.jpg", 400, 300, {0.8f, 0.5f, 0.2f, 1.0f});
        write_picture(dir.path() / "art/evening/kitchen_3.jpg", 400, 300, {0.2f, 0.6f, 0.3f, 1.0f});
        write_picture(dir.path() / "art/evening/kitchen.jpg", 400, 300, {0.2f, 0.3f, 0.6f, 1.0f});
        Resources::set_default_root(dir.str());
        HeroFace::clear_cache_for_testing();
        EveningFrame::clear_cache_for_testing();
    }
    // Runs before the member dir is destroyed, so the root no longer points at the folder by the
    // time the folder goes.
    ~Resfolder() {
        Resources::set_default_root("");
        HeroFace::clear_cache_for_testing();
        EveningFrame::clear_cache_for_testing();
    }
};

// The member order carries the lifetimes. The log comes first so that it catches what is logged
// while the scene is built, user comes before the folder that is opened on its path, and ui comes
// after all of them. Destruction runs backwards, so the tree goes first while the folder that the
// run points to still exists.
struct EveningFixture {
    LogCapture log;
    Resfolder res;
    TempDir user;
    UserFiles folder{user.str()};
    UiFixture ui;
    // Borrowed pointers: the tree and the ui own the objects. After run->queue_free() and a frame,
    // run must not be used any more.
    RunState* run = nullptr;
    VoiceDirector* voice = nullptr;
    EveningScene* scene = nullptr;
    std::vector<std::string> started;  // ids of the lines set up, quiet ones too
    int finished = 0;

    explicit EveningFixture(bool with_data = true, glm::ivec2 window = {1080, 1920})
        : res(with_data), ui(window) {
        auto r = std::make_unique<RunState>();
        r->sticks_script = nullptr;
        // Set before load_profile, so that the profile is looked for in this test's own folder and
        // not among real saves.
        r->files = &folder;
        r->load_profile();
        // The run and the voice go into the tree before the scene is added. Nobody hands them to
        // the scene, so they have to be there for it to find.
        run = ui.tree.add_app_object(std::move(r));
        voice = ui.tree.add_app_object(std::make_unique<VoiceDirector>());
        // No line gets any sound here. Lines are still set up, become current and end after some
        // frames, which is all that these tests watch.
        voice->set_stream_source([](const std::string&) { return nullptr; });
        voice->line_ended.connect(nullptr, [](const std::string&) {});
        scene = ui.add<EveningScene>();
        scene->finished.connect(nullptr, [this] { ++finished; });
        // Gives the controls their first rectangles before a test asks for positions.
        settle();
    }
    // The ids the voice director set up since the last call (its current line, polled).
    void frames(int n) {
        // Polls before each frame and once after the last, so n frames give n + 1 looks and a line
        // set up just before the call is noted as well.
        for (int i = 0; i < n; ++i) {
            note();
            ui.frames(1);
        }
        note();
    }
    void note() {
        // Compares with the last noted id alone: a line that stays current over many frames is
        // listed once, while one that returns after another line is listed again.
        if (!voice->current.is_empty() && (started.empty() || started.back() != voice->current.id))
            started.push_back(voice->current.id);
    }
    // A frame, then the layout a drawn frame would do.
    void settle() {
        ui.frames(1);
        ui.ui->layout();
    }
    // Goes straight to the ui without a frame in between, so what a test checks after a touch has
    // to happen within the event itself. Pointer 0 is used throughout, and a tap is a press
    // followed by a release at the same place.
    void touch(glm::vec2 at, bool pressed) { ui.ui->handle_event(InputEvent::touch(0, at, pressed)); }
    // Reads the rectangle of the last layout, so call settle() after a page change and before
    // asking. A rectangle at (240, 0) sized 1440 by 1080 gives (960, 540).
    glm::vec2 centre_of(const Control* c) const {
        const CanvasRect r = c->get_global_rect();
        return r.position + r.size * 0.5f;
    }
    DaySummary day(int index) const {
        DaySummary s;
        s.day_index = index;
        return s;
    }
    // Parses what is on disk, not what the run holds in memory, so a check through it proves that
    // a save took place. The parse result is used unchecked, so call it after something has been
    // saved.
    Dict stored() const { return *dict::parse(read_text_file(user.path() / "profile.json"), "test", "profile"); }
};

}  // namespace

// The variant is the day minus one, wrapped into 0 to 4, also for days below one: day 6 gives 5,
// which wraps to 0, and day -3 gives -4, which wraps to 1. A shorter list wraps the variant again
// by its own length: day 3 has variant 2, and the kitchen's two entries turn that into entry 0.
TEST(EveningScene, DaysRotateEntriesAndPictures) {
    EveningFixture f;
    EXPECT_EQ(f.scene->variants("table"), 5);
    EXPECT_EQ(f.scene->variants("kitchen"), 2);
    EXPECT_EQ(f.scene->variants("bed"), 0) << "not a list counts as empty";
    struct Case {
        int day;
        int variant;
        const char* table;
        const char* kitchen;
        const char* kitchen_picture;
    };
    // The picture number is the variant plus one, so variant 2 asks for kitchen_3.jpg and gets it.
    // The other variants have no numbered file and fall back to kitchen.jpg. The picture follows
    // the variant and not the wrapped entry: day 3 shows entry 0 with picture 3.
    const Case cases[] = {
        {1, 0, "Картошка.", "Тарелки.", "art/evening/kitchen.jpg"},
        {6, 0, "Картошка.", "Тарелки.", "art/evening/kitchen.jpg"},
        {3, 2, "Щи.", "Тарелки.", "art/evening/kitchen_3.jpg"},
        {0, 4, "Чай.", "Тарелки.", "art/evening/kitchen.jpg"},
        {-3, 1, "Макароны.", "Огурцы.", "art/evening/kitchen.jpg"},
    };
    for (const Case& c : cases) {
        f.scene->play(f.day(c.day));
        EXPECT_EQ(f.scene->get_variant(), c.variant) << c.day;
        EXPECT_EQ(f.scene->narration_text(), c.table) << c.day;
        EXPECT_EQ(f.scene->get_frame()->picture_path(), "art/evening/table.jpg") << "the common picture";
        f.scene->advance();
        EXPECT_EQ(f.scene->narration_text(), c.kitchen) << c.day;
        EXPECT_EQ(f.scene->get_frame()->picture_path(), c.kitchen_picture) << c.day;
        f.scene->advance();
        EXPECT_EQ(f.scene->page, 2);
        EXPECT_EQ(f.scene->narration_text(), "") << "an empty list: a page without text";
        EXPECT_FALSE(f.scene->get_frame()->has_picture()) << "no bed picture at all";
        EXPECT_EQ(f.scene->get_said_id(), "");
    }
    // Bleeping shows the softened narration.
    f.voice->bleep = true;
    f.scene->play(f.day(5));
    EXPECT_EQ(f.scene->narration_text(), "Чаёк.");
}

// A page speaks in two steps: the hero's narration, then the household's remark. speaking() tells
// which step runs, "hero", "house" or nothing, and has_waiting_remark() holds while the remark is
// still to come.
TEST(EveningScene, RemarksAndTheTouchThatCutsALine) {
    EveningFixture f;
    f.scene->play(f.day(1));
    EXPECT_EQ(f.voice->current.id, "t1");
    EXPECT_EQ(f.voice->current.event, "narration");
    EXPECT_EQ(f.scene->speaking(), "hero");
    EXPECT_EQ(f.scene->background_text(), "Мама: «Руки мыл?»");
    EXPECT_TRUE(f.scene->has_waiting_remark());
    EXPECT_EQ(f.voice->get_queued_events(), std::vector<std::string>{"evening"}) << "waits behind the page's line";

    // A touch anywhere cuts the hero's line, and the household's remark starts at once.
    f.touch({540, 300}, true);
    f.touch({540, 300}, false);
    // The remark's id is the entry's id with "_bg" added, and its speaker comes from bg_voice. The
    // bg_speaker name serves the shown text alone.
    EXPECT_EQ(f.voice->current.id, "t1_bg");
    EXPECT_TRUE(f.voice->current.quiet);
    EXPECT_EQ(f.voice->current.speaker, "mama");
    EXPECT_EQ(f.scene->speaking(), "house");
    EXPECT_FALSE(f.scene->has_waiting_remark());
    // A touch during the remark silences the page.
    f.touch({540, 300}, true);
    f.touch({540, 300}, false);
    EXPECT_EQ(f.scene->speaking(), "");
    EXPECT_EQ(f.scene->page, 0);

    // The line ending by itself brings the remark too; a remark without its voice is only shown.
    f.scene->play(f.day(1));
    // 200 frames are about 3.3 s at 60 frames a second, long enough here for the narration to end
    // and the remark to start without a touch.
    f.frames(200);
    EXPECT_NE(std::find(f.started.begin(), f.started.end(), "t1_bg"), f.started.end());
    f.scene->play(f.day(3));
    EXPECT_EQ(f.scene->background_text(), "Радио: «Концерт.»");
    EXPECT_FALSE(f.scene->has_waiting_remark());
    // Empties the list so that the search below sees the lines of this play and not those of day
    // 1.
    f.started.clear();
    f.frames(200);
    EXPECT_EQ(std::find(f.started.begin(), f.started.end(), "t3_bg"), f.started.end()) << "nobody speaks it";
    // A voice without a remark is no remark.
    f.scene->play(f.day(4));
    EXPECT_EQ(f.scene->background_text(), "");
    EXPECT_FALSE(f.scene->has_waiting_remark());

    // A press on "Дальше" cuts the line at the press; the page turns at the release.
    f.scene->play(f.day(1));
    ASSERT_EQ(f.scene->speaking(), "hero");
    // The button needs its place from a layout before it can be hit.
    f.settle();
    const glm::vec2 next = f.centre_of(f.scene->get_next_button());
    f.touch(next, true);
    EXPECT_EQ(f.scene->speaking(), "house");
    EXPECT_EQ(f.scene->page, 0);
    f.touch(next, false);
    EXPECT_EQ(f.scene->page, 1);
    EXPECT_EQ(f.voice->current.id, "k1") << "the next page's line cuts the remark";
}

// Pages run from 0 to 4: table, kitchen, bed, summary, pockets; -1 means closed. Calls that cannot
// move, such as back() on page 0 or anything while closed, change nothing and send no
// page_changed.
TEST(EveningScene, PagesStepOneAtATimeAndFinishingSavesOnce) {
    EveningFixture f;
    std::vector<int> shown;
    f.scene->page_changed.connect(nullptr, [&](int i) { shown.push_back(i); });
    f.scene->advance();
    f.scene->back();
    EXPECT_EQ(f.scene->page, -1) << "closed: nothing";
    EXPECT_FALSE(f.scene->is_visible());
    f.scene->play(f.day(3));
    EXPECT_TRUE(f.scene->is_visible());
    f.scene->back();
    EXPECT_EQ(f.scene->page, 0) << "nothing before the first page";
    for (int i = 0; i < 3; ++i) f.scene->advance();
    EXPECT_EQ(f.scene->page, EveningScene::PAGE_SUMMARY);
    EXPECT_EQ(f.scene->get_said_id(), "");
    f.voice->stop();
    f.scene->back();
    EXPECT_EQ(f.scene->page, 2);
    f.scene->back();
    EXPECT_EQ(f.voice->current.id, "k1") << "going back speaks that page's line again";
    f.scene->advance();
    f.scene->advance();
    f.scene->advance();
    EXPECT_EQ(f.scene->page, EveningScene::PAGE_POCKETS);
    // One number for each real move: play gives 0, three steps give 1, 2, 3, two steps back give
    // 2, 1, and three more give 2, 3, 4. The refused calls at the start and on page 0 left no
    // entry.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 2, 1, 2, 3, 4}));

    // With the old file gone and the coins changed in memory, finding 77 on disk below can only
    // come from the save made on finishing.
    std::filesystem::remove(f.user.path() / "profile.json");
    f.run->coins = 77;
    // Stepping past the pockets closes the evening: it writes the profile, hides the scene, drops
    // the pictures and reports finished.
    f.scene->advance();
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(f.scene->page, -1);
    EXPECT_FALSE(f.scene->is_visible());
    EXPECT_FALSE(f.scene->get_frame()->has_picture()) << "a closed evening lets its picture go";
    EXPECT_EQ(HeroFace::held_picture_bytes(), 0u);
    EXPECT_EQ(f.stored()["coins"], 77) << "the profile was written";
    f.scene->advance();
    EXPECT_EQ(f.finished, 1) << "once";

    // "Спать" finishes too; "Сарай и покупки" only asks for the shed.
    int shed = 0;
    f.scene->shed_pressed.connect(nullptr, [&] { ++shed; });
    f.scene->play(f.day(1));
    for (int i = 0; i < 4; ++i) f.scene->advance();
    f.settle();
    // The shed button goes first because it leaves the evening open; the sleep button closes it.
    // That brings finished to 2, after the 1 from the first evening.
    for (TapButton* b : {f.scene->get_shed_button(), f.scene->get_sleep_button()}) {
        f.touch(f.centre_of(b), true);
        f.touch(f.centre_of(b), false);
    }
    EXPECT_EQ(shed, 1);
    EXPECT_EQ(f.finished, 2);
}

// The scene has to work with its texts, its voice and its run all gone: texts come out empty, the
// stat buttons hide, and the five pages still step through to finished.
TEST(EveningScene, WithoutDataOrHelpersEveryPageStillShows) {
    EveningFixture f(/*with_data=*/false);
    EXPECT_EQ(f.log.count_containing("UiKit: no file data/evenings_1985.json"), 1);
    f.scene->set_voice(nullptr);
    f.run->queue_free();
    // queue_free waits for the tree, so a frame has to pass before the run is really gone and
    // get_run() answers null.
    f.ui.frames(1);
    EXPECT_EQ(f.scene->get_run(), nullptr);
    f.scene->play(f.day(2));
    EXPECT_EQ(f.scene->narration_text(), "");
    EXPECT_TRUE(f.scene->get_frame()->has_picture()) << "the pictures still show";
    // With no voice there is no line to cut, and the call must simply do nothing.
    f.scene->skip_line();
    f.scene->advance();
    f.scene->advance();
    f.scene->advance();
    EXPECT_FALSE(f.scene->skills_shown());
    EXPECT_EQ(f.scene->points_text(), "");
    EXPECT_FALSE(f.scene->get_stat_button("dur")->is_visible());
    f.scene->advance();
    EXPECT_EQ(f.scene->keep_text(), "");
    // Finishing has no run to save here, yet it must still report.
    f.scene->advance();
    EXPECT_EQ(f.finished, 1);
}

TEST(EveningSummary, StarsGradeAndFigures) {
    EveningFixture f;
    struct Case {
        int stars, most, grade;
        const char* text;
        int drawn;
    };
    // A grade of 0 means that the summary brings none, and the page works one out from the share
    // of stars; 9 of 9 brings its own 5. The drawn stars are three times the share, rounded: 7 of
    // 9 is 2.33 and draws 2, 1 of 6 is exactly 0.5 and draws 1. With no stars to earn the whole
    // block is hidden.
    const Case cases[] = {
        {7, 9, 0, "Звёзд за день: 7 из 9. Оценка: 4, хорошо.", 2},
        {9, 9, 5, "Звёзд за день: 9 из 9. Оценка: 5, отлично.", 3},
        {1, 6, 0, "Звёзд за день: 1 из 6. Оценка: 2, плохо.", 1},  // 0.5 rounds away from zero
        {0, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        DaySummary s = f.day(1);
        s.stars = c.stars;
        s.stars_max = c.most;
        s.grade = c.grade;
        s.score = 1234;
        s.best_combo = 17;
        f.scene->play(s);
        for (int i = 0; i < 3; ++i) f.scene->advance();
        EXPECT_EQ(f.scene->stars_text(), c.text);
        EXPECT_EQ(f.scene->stars_shown(), c.most > 0);
        if (c.most > 0) {
            EXPECT_EQ(f.scene->stars_drawn(), c.drawn) << c.text;
        }
        EXPECT_EQ(f.scene->figure_text("score"), "1234");
        EXPECT_EQ(f.scene->figure_text("best_combo"), "17");
        // The summary left this figure at its default, and it shows as 0 rather than as an empty
        // text.
        EXPECT_EQ(f.scene->figure_text("burns"), "0");
    }
    // Growth: the record and a level gained, with the hero's line when the voice was silent.
    DaySummary s = f.day(1);
    s.xp_gained = 84;
    s.record = true;
    s.levels_gained = 1;
    s.level = 3;
    f.scene->play(s);
    for (int i = 0; i < 3; ++i) f.scene->advance();
    // The level_up line joins the growth text if it could be spoken when the page opened. So the
    // voice is stopped, the page left, the voice stopped again and the page opened anew, now in
    // silence.
    f.voice->stop();
    f.scene->back();
    f.voice->stop();
    f.scene->advance();
    EXPECT_EQ(f.scene->growth_text(),
              "Опыта за день: 84. Это лучший день.\nСерёга подрос. Теперь он уровня 3.\n— Я подрос!");
}

TEST(EveningSummary, UpgradeTextsByPoints) {
    // Entry n is the text for n points, with a comma as the decimal sign. Each point adds less as
    // the stat fills: the first lifts the factor by 0.06, the tenth by 0.02.
    const char* mult[] = {"×1,00", "×1,06", "×1,11", "×1,15", "×1,18", "×1,20",
                          "×1,23", "×1,25", "×1,27", "×1,28", "×1,30"};
    // Rounded to whole degrees, so neighbours can read the same, as with 28° at both 6 and 7
    // points.
    const char* angle[] = {"20°", "22°", "24°", "25°", "26°", "27°", "28°", "28°", "29°", "30°", "30°"};
    RunState run;
    for (int n = 0; n <= 10; ++n) {
        run.stats["rezkost"] = n;
        run.stats["glazomer"] = n;
        // The text also quotes the value of the next point. At 10 the stat is full, so that part
        // falls away, and the test n < 10 also keeps n + 1 inside the eleven entries.
        const std::string more_mult = n < 10 ? std::string(", с новым очком ") + mult[n + 1] : "";
        const std::string more_angle = n < 10 ? std::string(", с новым очком ") + angle[n + 1] : "";
        EXPECT_EQ(EveningScene::upgrade_text(&run, "rezkost"),
                  std::string("Взмах засчитывается сильнее: ") + mult[n] + more_mult + ".");
        EXPECT_EQ(EveningScene::upgrade_text(&run, "glazomer"),
                  std::string("Чистый срез прощает угол: ") + angle[n] + more_angle + ".");
    }
    // The promise for the next point names the burns only when their number changes. From 0 to 1
    // the limit stays at 5, so just 5% is named; from 1 to 2 it rises to 6, so both figures are.
    const std::pair<int, const char*> terpila[] = {
        {0, "Ожогов можно 5, палка крепче на 0%. С новым очком 5%."},
        {1, "Ожогов можно 5, палка крепче на 5%. С новым очком 6 ожогов и 9%."},
        {2, "Ожогов можно 6, палка крепче на 9%. С новым очком 13%."},
        {10, "Ожогов можно 7, палка крепче на 25%."},
    };
    for (const auto& [n, text] : terpila) {
        run.stats["terpila"] = n;
        EXPECT_EQ(EveningScene::upgrade_text(&run, "terpila"), text);
    }
    // Without a run the stat counts as 0 points; "dur" starts on the same factors as "rezkost".
    EXPECT_EQ(EveningScene::upgrade_text(nullptr, "dur"), "Удар тяжелее: ×1,00, с новым очком ×1,06.");
}

TEST(EveningSummary, StatPointsAreSpentAndSavedAtOnce) {
    EveningFixture f;
    // The points are set on the run, not in the day's summary: the page offers what the run still
    // has to spend. One stat is filled to show that a full stat stays shut even with a point left.
    f.run->stat_points = 1;
    f.run->stats["dur"] = 10;
    f.scene->play(f.day(1));
    for (int i = 0; i < 3; ++i) f.scene->advance();
    EXPECT_FALSE(f.scene->skills_shown());
    EXPECT_FALSE(f.scene->get_skill_card("spin")->is_visible_in_tree());
    EXPECT_EQ(f.scene->points_text(), "Осталось улучшений: 1. Выбери, в чём он стал лучше.");
    EXPECT_TRUE(f.scene->get_stat_button("dur")->is_disabled()) << "a full stat";
    EXPECT_EQ(f.scene->get_stat_button("dur")->get_text(), "Дурь — 10 из 10\nУдар тяжелее: ×1,30.");
    TapButton* rez = f.scene->get_stat_button("rezkost");
    EXPECT_FALSE(rez->is_disabled());
    f.settle();
    f.touch(f.centre_of(rez), true);
    f.touch(f.centre_of(rez), false);
    EXPECT_EQ(f.run->stat("rezkost"), 1);
    EXPECT_EQ(f.stored()["stats"]["rezkost"], 1) << "saved at once: quitting here keeps it";
    EXPECT_EQ(f.scene->points_text(), "Улучшений пока нет. Они приходят с опытом.");
    // The single point is spent, so the buttons that still had room are disabled too.
    for (const char* id : {"rezkost", "dur", "glazomer", "terpila"})
        EXPECT_TRUE(f.scene->get_stat_button(id)->is_disabled()) << id;
    EXPECT_EQ(rez->get_text(),
              "Резкость — 1 из 10\nВзмах засчитывается сильнее: ×1,06, с новым очком ×1,11.");
}

// A skill takes two taps: the first arms a card, the second on the same card takes it. Tapping
// another card moves the arm and takes nothing, so a slip of the finger costs no pick.
TEST(EveningSummary, SkillsAreArmedThenTakenAndSaved) {
    EveningFixture f;
    f.run->skill_picks = 1;
    f.run->stat_points = 2;
    f.run->level = 3;
    std::vector<std::string> picked;
    f.scene->skill_picked.connect(nullptr, [&](const std::string& id) { picked.push_back(id); });
    f.scene->play(f.day(2));
    for (int i = 0; i < 3; ++i) f.scene->advance();
    // Silence the page now, so that no line is in the way when the taken skill's own line is
    // checked below.
    f.voice->stop();
    ASSERT_TRUE(f.scene->skills_shown());
    EXPECT_EQ(f.scene->points_text(), "Улучшений: 2. Выбери, в чём он стал лучше.");
    EXPECT_EQ(f.scene->skill_head_text(), "Он научился новому! Выбери навык.");
    for (const char* id : {"spin", "tape", "stare"})
        EXPECT_EQ(f.scene->get_skill_card(id)->get_state(), SkillCard::State::OFFERED) << id;
    f.settle();
    auto tap = [&](const char* id) {
        const glm::vec2 at = f.centre_of(f.scene->get_skill_card(id));
        f.touch(at, true);
        f.touch(at, false);
    };
    tap("tape");
    EXPECT_EQ(f.scene->get_skill_card("tape")->get_state(), SkillCard::State::ARMED);
    EXPECT_EQ(f.scene->skill_head_text(), "Берём «" + SkillArt::title("tape") + "»? Нажми ещё раз.");
    tap("spin");
    EXPECT_EQ(f.scene->get_armed_skill(), "spin") << "the arm moves";
    EXPECT_EQ(f.scene->get_skill_card("tape")->get_state(), SkillCard::State::OFFERED);
    EXPECT_TRUE(picked.empty());
    // The second tap on the armed card does it all within the touch: the signal, the skill on the
    // run, the save, the spoken line and the new card states. With the single pick used up, the
    // cards not taken become LOCKED.
    tap("spin");
    EXPECT_EQ(picked, std::vector<std::string>{"spin"});
    EXPECT_TRUE(f.run->has_skill("spin"));
    EXPECT_EQ(f.stored()["skills"], Dict::array({"spin"})) << "saved at once";
    EXPECT_EQ(f.voice->current.event, "skill_get_spin");
    EXPECT_EQ(f.scene->skill_head_text(), "— Вертушка!");
    EXPECT_EQ(f.scene->get_skill_card("spin")->get_state(), SkillCard::State::OWNED);
    EXPECT_EQ(f.scene->get_skill_card("stare")->get_state(), SkillCard::State::LOCKED);
    tap("stare");
    EXPECT_TRUE(f.scene->get_armed_skill().empty()) << "no pick left: nothing arms";
    // Showing the page again clears the remembered line.
    f.scene->back();
    f.scene->advance();
    EXPECT_EQ(f.scene->skill_head_text(), "Навыки. Следующий — на уровне 6.");
}

TEST(EveningPockets, FindsCoinsAndThePurse) {
    EveningFixture f;
    struct Case {
        std::vector<std::string> finds;
        int coins;
        std::vector<std::string> words;
    };
    // Equal finds merge into one word with a count, in the order they first appear, and the coins
    // come last: tar, soda, tar and 12 coins give three words. A find without a word of its own
    // gets the general one. The notice about empty pockets needs both no finds and no coins.
    const Case cases[] = {
        {{"tar", "soda", "tar"}, 12, {"Гудрон ×2", "Газировка", "+12 коп."}},
        {{}, 5, {"+5 коп."}},
        {{"mushroom"}, 0, {"Находка"}},
        {{}, 0, {"Сегодня карманы пустые."}},
    };
    f.run->coins = 40;
    for (const Case& c : cases) {
        DaySummary s = f.day(1);
        s.finds = c.finds;
        s.coins_earned = c.coins;
        f.scene->play(s);
        for (int i = 0; i < 4; ++i) f.scene->advance();
        EXPECT_EQ(f.scene->pocket_words(), c.words);
        // The purse shows the run's coins as they are. It stays at 40 through all four days, so
        // playing a summary reports the day's earnings without adding them again.
        EXPECT_EQ(f.scene->purse_text(), "В копилке 40 коп. За день заработано " + std::to_string(c.coins) + ".");
    }
    EXPECT_EQ(f.scene->keep_text(), "Новых палок сегодня не было.");
}

// On a phone held upright the figures break between figure and figure, never before a number.
TEST(EveningPockets, AStickCardKeepsEachFigureWithItsWord) {
    for (const glm::ivec2 window : {glm::ivec2{720, 1280}, glm::ivec2{1280, 720}}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        EveningFixture f(true, window);
        f.run->start_day(2);
        f.run->give_stick("wooden_sword");
        f.scene->play(f.run->end_day(true));
        for (int i = 0; i < 4; ++i) f.scene->advance();
        f.settle();
        // A second pass, so that whatever the first layout changed is itself laid out before the
        // lines are counted.
        f.settle();
        StickCard* card = f.scene->get_keep_card("wooden_sword");
        ASSERT_NE(card, nullptr);
        const auto* numbers = dynamic_cast<const Label*>(card->find_child("Numbers", true));
        ASSERT_NE(numbers, nullptr);
        EXPECT_EQ(screen_fit::lone_figure(*numbers), "") << numbers->get_text();
        const std::string full = StickCard::numbers_text(f.run->stick_stats("wooden_sword"));
        const std::vector<TextLine>& lines = numbers->get_layout().lines;
        // Every shown line is a whole figure line of the Part's text, split only at its dots.
        const size_t breaks = static_cast<size_t>(std::count(numbers->get_text().begin(), numbers->get_text().end(), '\n'));
        EXPECT_EQ(lines.size(), breaks + 1) << "no line wraps by itself: " << numbers->get_text();
        if (window.x > window.y) {
            EXPECT_EQ(numbers->get_text(), full) << "a wide card keeps one line";
        }
    }
}

// Of the sticks new on a day one goes home, at first the last one given. A tap on another card
// swaps it, in the run and in the saved shed alike.
TEST(EveningPockets, TheKeptStickCanBeSwappedAndIsSavedAtOnce) {
    EveningFixture f;
    f.run->start_day(2);
    f.run->give_stick("ski_pole");
    f.run->give_stick("wooden_sword");
    const DaySummary s = f.run->end_day(true);
    EXPECT_EQ(f.run->kept_today, "wooden_sword") << "the last one";
    f.scene->play(s);
    for (int i = 0; i < 4; ++i) f.scene->advance();
    EXPECT_EQ(f.scene->keep_text(), "Домой можно унести одну палку. Нажми на ту, что положить в сарай.");
    ASSERT_NE(f.scene->get_keep_card("ski_pole"), nullptr);
    EXPECT_EQ(f.scene->get_keep_card("wooden_sword")->get_state(), StickCard::State::CHOSEN);
    EXPECT_EQ(f.scene->get_keep_card("wooden_sword")->note_text(), "Лежит в сарае");
    EXPECT_EQ(f.scene->get_keep_card("ski_pole")->get_state(), StickCard::State::PLAIN);
    f.settle();
    const glm::vec2 at = f.centre_of(f.scene->get_keep_card("ski_pole"));
    f.touch(at, true);
    f.touch(at, false);
    EXPECT_EQ(f.run->kept_today, "ski_pole");
    EXPECT_EQ(f.scene->get_keep_card("ski_pole")->get_state(), StickCard::State::CHOSEN);
    EXPECT_EQ(f.scene->get_keep_card("wooden_sword")->get_state(), StickCard::State::PLAIN);
    // hazel_switch was in the shed before this day, as the test never gives it. The swap takes out
    // the sword and puts in the pole; other sticks stay.
    const Dict shed = f.stored()["shed"];
    EXPECT_EQ(shed, Dict::array({"hazel_switch", "ski_pole"})) << "saved at once, the sword out of the shed";
    // Back to the summary and forward again: the same cards.
    f.scene->back();
    f.scene->advance();
    // The sword has left the shed but keeps its card, so the choice can still be turned back.
    EXPECT_EQ(f.scene->get_keep_card("ski_pole")->get_state(), StickCard::State::CHOSEN);
    ASSERT_NE(f.scene->get_keep_card("wooden_sword"), nullptr);

    // A day whose stick was in the shed already, and one with a single new stick.
    f.run->start_day(3);
    f.run->give_stick("ski_pole");
    f.scene->play(f.run->end_day(true));
    for (int i = 0; i < 4; ++i) f.scene->advance();
    EXPECT_EQ(f.scene->keep_text(), "Все палки, что он сегодня держал, уже есть в сарае.");
    EXPECT_EQ(f.scene->get_keep_card("ski_pole"), nullptr);
    // A single new stick is kept without a tap, and the text says so instead of asking for a
    // choice.
    f.run->start_day(4);
    f.run->give_stick("stick_gun");
    f.scene->play(f.run->end_day(true));
    for (int i = 0; i < 4; ++i) f.scene->advance();
    EXPECT_EQ(f.scene->keep_text(), "Эту палку он унёс домой, в сарай. Завтра её можно взять с собой.");
    EXPECT_EQ(f.scene->get_keep_card("stick_gun")->get_state(), StickCard::State::CHOSEN);
}

TEST(EveningFrame, CoverWideAndCrop) {
    Resfolder res;
    UiFixture ui;
    auto* frame = ui.add<EveningFrame>();
    ui.frames(1);
    EXPECT_EQ(frame->picture_path(), "art/evening/table.jpg") << "entering shows the table";
    struct Case {
        glm::vec2 size;
        bool wide;
        CanvasRect rect;    // picture_rect
        CanvasRect source;  // cover_source (when not wide)
    };
    // The picture is 400 by 300. In a wide frame it keeps its full height and stands in the
    // middle: 1080 high makes 1440 wide, leaving 240 on each side of 1920. Otherwise it fills the
    // frame and is cropped: a 1080 by 1920 frame takes 300 * 1080 / 1920 = 168.75 of the width,
    // centred. The last case takes 270 of the 300 rows and drops 9 of the spare 30 at the top. The
    // frame turns wide between ratios 1.48 and 1.5.
    const Case cases[] = {
        {{1920, 1080}, true, {{240, 0}, {1440, 1080}}, {}},  // 16:9 over a 4:3 picture
        {{1500, 1000}, true, {{(1500 - 1000 * 4.0f / 3.0f) / 2, 0}, {1000 * 4.0f / 3.0f, 1000}}, {}},  // 3:2
        {{1440, 1080}, false, {{0, 0}, {1440, 1080}}, {{0, 0}, {400, 300}}},  // fits exactly
        {{1080, 1920}, false, {{0, 0}, {1080, 1920}}, {{(400 - 168.75f) * 0.5f, 0}, {168.75f, 300}}},  // a tall phone
        {{1600, 1080}, false, {{0, 0}, {1600, 1080}}, {{0, 9}, {400, 270}}},  // 30 % of the cut from the top
    };
    for (const Case& c : cases) {
        frame->set_size(c.size);
        EXPECT_EQ(frame->is_wide(), c.wide) << c.size.x;
        const CanvasRect r = frame->picture_rect();
        EXPECT_NEAR(r.position.x, c.rect.position.x, 0.01f) << c.size.x;
        EXPECT_NEAR(r.size.x, c.rect.size.x, 0.01f) << c.size.x;
        EXPECT_NEAR(r.size.y, c.rect.size.y, 0.01f) << c.size.x;
        if (c.wide) continue;
        const CanvasRect s = frame->cover_source();
        EXPECT_NEAR(s.position.x, c.source.position.x, 0.01f) << c.size.x;
        EXPECT_NEAR(s.position.y, c.source.position.y, 0.01f) << c.size.x;
        EXPECT_NEAR(s.size.x, c.source.size.x, 0.01f) << c.size.x;
        EXPECT_NEAR(s.size.y, c.source.size.y, 0.01f) << c.size.x;
    }
    // Numbered, common, none, and a kind outside the three.
    frame->show_kind("kitchen", 2);
    EXPECT_EQ(frame->picture_path(), "art/evening/kitchen_3.jpg");
    frame->show_kind("kitchen", 0);
    EXPECT_EQ(frame->picture_path(), "art/evening/kitchen.jpg");
    frame->show_kind("bed", 1);
    EXPECT_FALSE(frame->has_picture());
    EXPECT_FALSE(frame->is_wide());
    frame->show_kind("attic", 3);
    EXPECT_EQ(frame->kind, "table");
    EXPECT_EQ(frame->picture_path(), "art/evening/table.jpg");
    EXPECT_TRUE(frame->has_blur());
    // Every show fades up from a quarter brightness, also with the same picture.
    ui.frames(60);
    EXPECT_DOUBLE_EQ(frame->get_fade(), 1.0);
    EXPECT_FALSE(frame->is_processing());
    frame->show_kind("table");
    EXPECT_FLOAT_EQ(frame->brightness(), EveningFrame::DIM);
    ui.frames(13);  // 13 / 60 s of 0.45 s
    EXPECT_NEAR(frame->get_fade(), 13.0 / 60.0 / 0.45, 1e-6);
    // 33 frames in all are 0.55 s, more than the fade lasts, so the value has to stop at exactly
    // 1.
    ui.frames(20);
    EXPECT_DOUBLE_EQ(frame->get_fade(), 1.0);
}

TEST(EveningFrame, BlurredCopySizes) {
    struct Case {
        int w, h, bw, bh;
    };
    // The copy is 20 wide and keeps the picture's shape: 30 by 60 becomes 20 by 40. For 1000 by 20
    // that would leave a height of 0.4, so at least 2 rows are kept. An empty image gives an empty
    // copy.
    const Case cases[] = {{400, 300, 20, 15}, {800, 600, 20, 15}, {30, 60, 20, 40}, {1000, 20, 20, 2}};
    for (const Case& c : cases) {
        const Image blur = EveningFrame::blur_of(Image(c.w, c.h, {1, 0, 0, 1}));
        EXPECT_EQ(blur.get_width(), c.bw) << c.w << "x" << c.h;
        EXPECT_EQ(blur.get_height(), c.bh) << c.w << "x" << c.h;
    }
    EXPECT_TRUE(EveningFrame::blur_of(Image()).is_empty());
}

// Every page of an evening, at two phone and two desktop sizes: each text inside the view (or
// its scrolling box) and inside the panel behind it; the remark over the picture has one.
TEST(EveningScene, EveryPageReadsInsideTheViewAtEverySize) {
    for (const glm::ivec2 window : {glm::ivec2{720, 1280}, glm::ivec2{1080, 1920}, glm::ivec2{1280, 720},
                                    glm::ivec2{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        EveningFixture f(true, window);
        // The fullest summary: skills offered, points to spend, a level gained, stars; day 6
        // shows the first day's pictures, remarks included. Two sticks to keep: their cards'
        // figures wrap on a narrow view.
        f.run->start_day(2);
        f.run->give_stick("ski_pole");
        f.run->give_stick("wooden_sword");
        // Called for what it leaves in the run, the two sticks to choose from. Its summary is
        // dropped in favour of the fuller one built below, and the points are set on the run
        // afterwards.
        f.run->end_day(true);
        DaySummary s = f.day(1 + EveningScene::VARIANTS);
        s.score = 123456;
        s.skill_picks = 1;
        s.stat_points = 2;
        s.levels_gained = 1;
        s.level = 3;
        s.stars = 7;
        s.stars_max = 9;
        f.run->stat_points = 2;
        f.run->skill_picks = 1;
        f.scene->play(s);
        // Layout and checks count in the view's own units, which need not be the window's pixels.
        const glm::vec2 view = f.ui.ui->get_view_size();
        ASSERT_FALSE(f.scene->background_text().empty()) << "the first page has a remark";
        for (int page = 0; page <= EveningScene::PAGE_POCKETS; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            f.settle();
            f.settle();
            const std::vector<std::string> faults = screen_fit::text_faults(*f.scene, view);
            EXPECT_TRUE(faults.empty()) << screen_fit::joined(faults);
            const std::vector<std::string> tight = screen_fit::tight_faults(*f.scene, 24.0f);
            EXPECT_TRUE(tight.empty()) << screen_fit::joined(tight);
            // A remark's text keeps the narration's inset from the rims of its backing.
            const auto* remark = dynamic_cast<const Label*>(f.scene->find_child("Remark", true));
            // Both labels exist on all five pages and are merely hidden where they have nothing to
            // show, hence the visibility test before measuring.
            const auto* narration = dynamic_cast<const Label*>(f.scene->find_child("Narration", true));
            ASSERT_NE(remark, nullptr);
            ASSERT_NE(narration, nullptr);
            if (remark->is_visible_in_tree()) {
                EXPECT_TRUE(screen_fit::is_panel(remark->get_parent())) << "the remark stands on a backing";
                // The narration's distance from its own card is the measure. One unit is allowed
                // for rounding.
                const float inset = screen_fit::text_inset(*narration, *narration->get_parent_control());
                EXPECT_GE(screen_fit::text_inset(*remark, *remark->get_parent_control()), inset - 1.0f);
            }
            if (page == 0) {
                // On a wide view the narration card leaves the picture's middle third free.
                const auto* card = dynamic_cast<const Control*>(f.scene->find_child("Card", true));
                ASSERT_NE(card, nullptr);
                if (window.x > window.y) {
                    EXPECT_GE(card->get_global_rect().position.x, view.x * 2.0f / 3.0f - 1.0f);
                }
            }
            f.voice->stop();
            // On the last round this steps past the pockets and closes the evening, so nothing may
            // be checked after it.
            f.scene->advance();
        }
    }
}
