// npc.h: Npc, one neighbour or animal standing in the world: the figure of NpcBuilder drawn as
// one mesh with its own material of "shaders/npc", brought to life without a skeleton. Each
// frame it advances breath, look (head and eyes toward the viewer), blink, lips (syllable
// beats, in step with the voice when the voice speaks its line), sway and the arm's gesture
// or wave; critters wag (the dog's tail), spread and beat (the goose's wings), hop and rock.
// All motion reaches the shader as parameters; the mesh stays fixed and shared.
// Contract: made by Npc::make; whoever places it frees it. `viewer` and `voice` are handles,
// so a viewer or voice that is gone is ignored. Children: "Body" (the mesh, 1.2 m extra
// culling margin), "Head" (pivot at the neck) with "Lids" (hidden, shown while blinking),
// "Arm" (pivot at the shoulder). Works without a render server (no material, no mesh).
// Night comes from the street only while the parent is the day world. Units: metres,
// seconds, radians. Main thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"
#include "engine/render/render_types.h"
#include "engine/scene/node_3d.h"

class MeshInstance3D;
class VoiceDirector;
struct NpcFigure;

class Npc : public Node3D {
public:
    static constexpr double WAVE_SEC = 2.4;
    static constexpr float HEAD_YAW_LIMIT = 1.0f;
    static constexpr float HEAD_PITCH_LIMIT = 0.5f;
    static constexpr float EYE_REACH = 0.0075f;
    static constexpr double FIRST_BLINK_SEC = 1.5;
    static constexpr double BLINK_SEC = 0.13;
    static constexpr double MIN_LINE_SEC = 0.3;
    static constexpr double MIN_CRY_SEC = 0.15;
    static constexpr float CULL_MARGIN_M = 1.2f;
    static constexpr const char* VOWELS = "аеёиоуыэюяАЕЁИОУЫЭЮЯ";

    static double GESTURE_SEC(std::string_view kind);
    static float SWAY(std::string_view kind);
    static float SWAY_RATE(std::string_view kind);
    // Vowels of `text` (code points), at least 1.
    static int syllables_of(std::string_view text);

    // A new neighbour named "Npc_<kind>", its figure built for `side` (< 0: left).
    static std::unique_ptr<Npc> make(std::string_view kind, double side = 1.0);
    ~Npc() override;
    const char* get_class_name() const override { return "Npc"; }

    std::string kind;
    Handle<VoiceDirector> voice;  // whose current line the lips follow
    Handle<Node3D> viewer;        // what head and eyes turn to
    double mouth_open = 0.0;      // 0..1, smoothed
    double excite = 0.0;          // critters: 0..1
    double gait = 0.0;            // critters: running 0..1

    void advance(double delta);
    void speak(const std::string& id, std::string_view text, double seconds);
    void hush();
    void cry(double seconds, int beats = 1);
    void farewell();
    void gesture();

    glm::vec3 bubble_point() const;  // world: 0.08 m above the top, over the origin
    glm::vec3 face_point() const;    // world
    glm::vec3 chain_point() const;   // figure frame; zero without one
    bool is_speaking() const { return !line_id_.empty(); }
    bool is_gesturing() const { return gesture_t_ >= 0.0 || wave_t_ >= 0.0; }
    bool is_critter() const { return critter_; }
    int triangle_count() const;

    // --- state for tests and the gallery
    const NpcFigure& figure() const { return *fig_; }
    bool is_mirrored() const { return mirrored_; }
    bool is_blinking() const { return blink_left_ > 0.0; }
    double get_clock() const { return clock_; }
    float get_head_yaw() const { return yaw_; }
    float get_head_pitch() const { return pitch_; }
    glm::vec2 get_eye() const { return eye_; }
    glm::vec2 get_lean() const { return lean_; }
    glm::vec3 get_breath() const { return breath_; }
    double get_open_target() const { return open_; }
    const glm::quat& get_drag() const { return drag_; }
    MaterialHandle get_material() const { return material_; }
    MeshInstance3D* get_body() const { return body_; }
    Node3D* get_head() const { return head_; }
    Node3D* get_arm() const { return arm_; }
    Node3D* get_lids() const { return lids_; }
    // The arm pose of a person's gesture and wave at time t (before mirroring).
    static glm::quat gesture_pose(std::string_view kind, double t, double total, const glm::quat& drag);
    static glm::quat wave_pose(std::string_view kind, double t, const glm::quat& drag, bool mirrored);
    static double envelope(double t, double total, double attack, double release);

protected:
    void on_enter_tree() override;
    void on_process(double delta) override { advance(delta); }

private:
    Npc() = default;
    void ensure_render_();
    void critter_motion_(double delta);
    void push_params_();

    const NpcFigure* fig_ = nullptr;
    MeshInstance3D* body_ = nullptr;
    Node3D* head_ = nullptr;
    Node3D* lids_ = nullptr;
    Node3D* arm_ = nullptr;
    MaterialHandle material_;
    uint64_t server_serial_ = 0;
    bool mirrored_ = false;
    bool critter_ = false;
    double clock_ = 0.0;
    glm::vec3 breath_{1.0f};
    glm::vec2 eye_{0.0f};
    glm::vec2 lean_{0.0f};
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    double next_blink_ = FIRST_BLINK_SEC;
    double blink_left_ = 0.0;
    std::string line_id_;
    double line_sec_ = 0.0;
    double line_t_ = 0.0;
    int syllables_ = 1;
    double open_ = 0.0;  // the lips' target this frame
    double gesture_t_ = -1.0;
    double wave_t_ = -1.0;
    bool line_gestured_ = false;
    glm::quat drag_{1.0f, 0.0f, 0.0f, 0.0f};
    float spread_ = 0.0f;
};
