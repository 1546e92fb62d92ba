// npc_builder.h: NpcBuilder, the neighbours' figures: a kind's body model
// ("models/npc_<kind>.glb") merged with the procedural props of its setting (bench, car,
// kiosk, garden, orchard fence, pond) into one surface in the npc vertex format, with the
// named points the animation pivots on. Figures are cached per kind and side for the run.
// Contract: class-level functions, never instanced; main thread only. A figure is modelled
// for the right-hand side (side +1), standing at its origin facing +z; side < 0 gives the
// mirror image in x (sign texts still read left to right). Works without a render server:
// the merged mesh is kept as data and made per server on demand (UploadedMesh).
// Npc vertex format: UV0 = (vertex kind code, number), UV1 = (part code, weight); the weight
// is read from a head, lid or iris mesh's own UV0.y and is 0 elsewhere (res/shaders/npc.glsl
// reads both). Model node names are "label__slot__tag": slot "pt" is a named point, "head"
// and "arm" mesh slots move with those pivots, tags pick the kind code (see KIND_*).
// Files: npc_builder.cpp (figures, models, merging), npc_props.cpp (the settings' builders).
// Left out: shadows (the renderer draws none).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/transform_3d.h"
#include "engine/render/render_types.h"
#include "engine/render/uploaded_mesh.h"

class MeshKit;
class Random;
struct ModelData;

// One built figure; shared by every neighbour of its kind and side, read only.
struct NpcFigure {
    glm::vec3 head_pos{0.0f, 1.3f, 0.0f};   // the neck pivot
    glm::vec3 arm_pos{-0.2f, 1.2f, 0.0f};   // the shoulder pivot
    glm::vec3 hand{0.0f, -0.3f, 0.2f};      // the hand point minus the shoulder
    glm::vec3 face{0.0f, 1.5f, 0.1f};
    glm::vec3 mouth_pos{0.0f, 1.4f, 0.1f};
    glm::vec3 eyes{0.0f, 1.5f, 0.0f};       // the lids' home
    float top = 1.7f;                       // height of the head's top
    std::optional<glm::vec3> chain;         // where the dog's chain attaches
    float breath = 0.006f;
    std::optional<float> lean_from;
    std::optional<float> fill;
    std::optional<float> jaw_drop;
    std::map<std::string, glm::vec3> points;  // every named point of the model (mirrored)
    MeshData mesh;                             // no positions: a mesh without surfaces
    int triangles = 0;

    // The merged mesh on the active server; invalid without one.
    MeshHandle get_mesh() const { return uploaded_.get(mesh); }

private:
    UploadedMesh uploaded_;
};

class NpcBuilder {
public:
    NpcBuilder() = delete;

    using Color = glm::vec4;

    static const std::vector<std::string>& KINDS();     // people
    static const std::vector<std::string>& CRITTERS();  // dog, goose, geese
    static bool is_person(std::string_view kind);
    static bool is_critter(std::string_view kind);

    // Vertex kind codes (UV0.x).
    static constexpr float KIND_CLOTH = 0.0f;
    static constexpr float KIND_SKIN = 1.0f;
    static constexpr float KIND_FLAT = 2.0f;
    static constexpr float KIND_GLOW = 3.0f;
    static constexpr float KIND_PROP = 4.0f;
    static constexpr float KIND_STRIPES = 5.0f;
    static constexpr float KIND_QUILT = 6.0f;
    static constexpr float KIND_LAMP = 7.0f;
    static constexpr float STRIPE = 0.05f;
    // Part codes (UV1.x).
    static constexpr float PART_BODY = 0.0f;
    static constexpr float PART_HEAD = 1.0f;
    static constexpr float PART_LID = 2.0f;
    static constexpr float PART_IRIS = 3.0f;
    static constexpr float PART_ARM = 4.0f;

    // Shared colours of the props.
    static inline const Color INK{0.1f, 0.09f, 0.1f, 1.0f};
    static inline const Color WHITE{0.93f, 0.92f, 0.86f, 1.0f};
    static inline const Color WOOD{0.5f, 0.38f, 0.25f, 1.0f};
    static inline const Color WOOD_GREY{0.52f, 0.5f, 0.45f, 1.0f};
    static inline const Color LEAF{0.3f, 0.56f, 0.18f, 1.0f};
    static inline const Color LEAF_DARK{0.17f, 0.4f, 0.15f, 1.0f};
    static inline const Color APPLE{0.9f, 0.13f, 0.1f, 1.0f};
    static inline const Color BARK{0.36f, 0.27f, 0.2f, 1.0f};

    // The settings' fixed places (x times the side), read by the street events too.
    static constexpr float GARDEN_FENCE_Z = 0.32f;
    static constexpr float GARDEN_HOLE_X = -0.62f;
    static constexpr float GARDEN_HOLE_HALF = 0.25f;
    static inline const glm::vec3 GARDEN_KENNEL{-0.22f, 0.0f, -1.95f};
    static inline const glm::vec3 GARDEN_CHAIN{0.14f, 0.36f, -1.49f};
    static constexpr float ORCHARD_FENCE_Z = 0.3f;
    static inline const glm::vec3 POND_CENTRE{0.2f, 0.0f, -0.8f};
    static inline const glm::vec2 POND_RADII{0.72f, 1.05f};

    // The figure of `kind` for `side` (< 0: left, mirrored). Never fails: an unknown kind
    // warns and gives vitka's figure, a missing model warns once and gives the props alone.
    static const NpcFigure& build(std::string_view kind, double side = 1.0);

    // The model file of a kind (geese use the goose's).
    static std::string model_path(std::string_view kind);

    // --- Merging (public for tests and the gallery).
    class _Merged {
    public:
        bool flip = false;
        void add_arrays(const MeshData* mesh, const Transform3D& at, float kind, float number, float part,
                        bool keep_uv);
        MeshData commit() const;  // empty when nothing was merged
        int triangle_count() const { return static_cast<int>(data_.indices.size() / 3); }

    private:
        MeshData data_;
    };
    // Reads `model` (already parsed) into `out`, filling the figure's points; an empty model
    // leaves the defaults.
    static void _read_model(const ModelData& model, _Merged& out, NpcFigure& fig);
    // The node's placement in the model: its own transform under every ancestor's.
    static Transform3D _transform_in(const ModelData& model, int node);
    // Kind code, number and part code of a mesh node's slot and tag.
    struct Codes {
        float kind = KIND_CLOTH;
        float number = 0.0f;
        float part = PART_BODY;
    };
    static Codes codes_for(std::string_view slot, std::string_view tag);

    // --- The settings' builders (npc_props.cpp): each adds one setting to `k`, placed for
    // side s (+1 or -1), and leaves the kit's transform as it found it.
    static void build_props(std::string_view kind, MeshKit& k, float s);
    static void _bench(MeshKit& k, float s);
    static void _car(MeshKit& k, float s);
    static void _kiosk_box(MeshKit& k, float s);
    static void _garden(MeshKit& k, float s);
    static void _orchard_fence(MeshKit& k, float s);
    static void _pond(MeshKit& k, float s);
    // Shared shapes.
    static void _slab(MeshKit& k, const glm::vec3& center, const glm::vec3& size, const Color& col,
                      const Basis& basis = Basis());
    // Sections (z, bottom half width, top half width, bottom height, top height).
    static void _loft(MeshKit& k, const std::vector<std::array<float, 5>>& secs, const Color& col,
                      const Color& top_col);
    static Transform3D _mirror(MeshKit& k, float side);
    // A board of size.x × size.y × depth at (at.x·side, at.y, at.z), never mirrored, rolled by
    // `roll`, with the lines centred on it in the letter grid, just in front of its middle.
    static void _sign(MeshKit& k, float side, const glm::vec3& at, const glm::vec2& size,
                      const std::vector<std::string>& lines, float px, const Color& board, const Color& ink,
                      float roll = 0.0f, float depth = 0.02f);
    static void _apple_tree(MeshKit& k, Random& rng, const glm::vec3& at, float height, float spread, int apples);

    // Tests: forget every built figure.
    static void clear_cache_for_testing();
};
