// plant_kit.h: turns a weed kind into a plant look and dresses it for the screen. Looks are
// built once per key with PlantMesh and kept for the whole run (the cache is never emptied);
// every stalk of one key shares one Look. Each stalk gets weed materials of its own on the two
// programs shaders/weed and shaders/weed_cut; the still and breeze materials are shared.
// Class-level only, never instanced. Main thread. Without an active RenderServer the looks are
// still built (mesh data only) and the materials are invalid handles; a look's mesh and the
// shared materials are made on the active server when first asked for there.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/render_types.h"
#include "engine/render/uploaded_mesh.h"
#include "game/strike/plant_mesh.h"

class Random;

class PlantKit {
public:
    PlantKit() = delete;

    static constexpr const char* SHADER_PATH = "shaders/weed";
    static constexpr const char* CUT_SHADER_PATH = "shaders/weed_cut";
    static constexpr int VARIANTS = 5;
    static const std::vector<std::string>& KINDS();
    static constexpr glm::vec3 CUT_FACE{0.72f, 0.96f, 0.36f};
    static constexpr glm::vec3 CUT_FACE_MID{0.9f, 1.0f, 0.62f};
    static constexpr glm::vec3 HOLLOW_DARK{0.1f, 0.17f, 0.06f};
    static constexpr glm::vec3 HOLLOW_WALL{0.97f, 1.0f, 0.8f};
    static constexpr float GOLDEN = 2.39996323f;
    // The parameters a cut material copies, in this order.
    static const std::vector<std::string>& PARAMS();

    struct Look {
        std::string kind;
        MeshData data;     // the committed mesh in the plant vertex format
        int triangles = 0;
        float height = 1.0f;
        std::vector<glm::vec3> axis;  // the main stem's centre line, rising y
        std::vector<float> radii;
        float wind = 0.03f;
        float flutter = 0.01f;
        float lean = 0.02f;
        glm::vec3 under{0.82f, 0.92f, 0.86f};
        bool cut_face = true;
        bool hollow = false;

        glm::vec3 axis_at(float y) const;
        float radius_at(float y) const;
        // The same mesh on the active render server, uploaded on first use there (again for a
        // restarted server); invalid without one.
        MeshHandle mesh() const { return uploaded_.get(data); }

    private:
        UploadedMesh uploaded_;
    };

    static bool has_look(std::string_view kind);
    static int build_count();
    static const Look& look(const std::string& kind, int variant = 0);
    // Builds every variant of the six ordinary kinds (35 looks) up front, so no stalk pays
    // for its look mid-day; the hogweeds and the fork bush are left to their first use.
    static void warm_up();
    static const Look& hogweed(float height, float radius, int variant = 0);
    static const Look& plain(float height, float radius, const glm::vec4& stem, const glm::vec4& leaf, bool paired,
                             int pairs);

    // --- materials (invalid handles without a render server)
    static MaterialHandle material(const Look& lk, Random* rng = nullptr);
    static MaterialHandle cut_material(MaterialHandle from, bool still);
    static MaterialHandle still_material();
    static MaterialHandle breeze_material();
    // Sets a parameter and remembers it, so that cut copies carry what was set.
    static void set_param(MaterialHandle material, const std::string& name, const ShaderParamValue& value);
    static std::optional<ShaderParamValue> get_param(MaterialHandle material, const std::string& name);

    // A cut face at `centre` facing `normal`: a disc, or for a hollow stem a dark hole in a
    // pale ring. Its clip point sits 2 cm below, so it stays on the kept side of the cut.
    static MeshData cut_face_data(const glm::vec3& centre, const glm::vec3& normal, float radius, bool hollow);
    // Replaces every surface of `into` with the face (the same mesh object keeps showing it).
    static void cut_face_mesh(MeshHandle into, const glm::vec3& centre, const glm::vec3& normal, float radius,
                              bool hollow);

    // --- recipe building blocks
    static std::vector<glm::vec3> _stem_path(float top, int count, float wobble, Random& rng);
    static std::vector<float> _taper(int count, float from, float to, float power = 1.0f);
    static std::vector<glm::vec4> _fade(int count, const glm::vec4& from, const glm::vec4& to);
    static glm::vec3 _on_path(const std::vector<glm::vec3>& path, float y);
    static glm::vec3 _out(float yaw);
    static glm::vec3 _ball_dir(int i, int count);
    static glm::vec4 _vary(const glm::vec4& c, Random& rng, float amount = 0.08f);
    static void _ground(PlantMesh& pm, float radius, Random& rng);

    // The key formats, for checks.
    static std::string look_key(const std::string& kind, int variant);
    static std::string hogweed_key(float height, float radius, int variant);
    static std::string plain_key(float height, float radius, const glm::vec4& stem, const glm::vec4& leaf, bool paired,
                                 int pairs);

    // Tests and benchmarks only: forgets every look and material, to build them again.
    static void _drop_all();

private:
    static Look& _finish(const std::string& key, PlantMesh& pm, Look look);
};
