// resources.h: packaged resources read by resource path ("data/days_1985.json",
// "shaders/street.glsl") over the merged resource root (res/ plus the generated files).
// The root: desktop, the folder given with --res DIR, else $BURY_RES_DIR, else <exe dir>/res,
// else ./res; web, /res (preloaded into the page's file system). A second root, searched for
// what the first lacks, holds the tests' own files (the game's tree ships none): only the test
// binaries set one.
// Paths are checked like user-folder names (relative, no "..", no backslash); a refused path
// is never joined to the root. A missing resource logs one warning "Resources: ..." per path
// and gives nullopt; the miss is remembered, so asking again costs no file access and no
// further warning. exists() is a quiet test (no warning). Small files (up to
// cache_max_bytes) stay cached after the first read; larger ones are read each time
// (their users keep what they built from them). Paths marked pending (a package that is still
// on its way, in the browser) are missing without a warning and without being remembered,
// until settle_pending() says the package is in. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Resources {
public:
    static constexpr size_t cache_max_bytes = 256u * 1024u;

    // Resources under `root`, then under `second_root` (empty: none) for a path `root` lacks.
    explicit Resources(std::string root, std::string second_root = "");

    // The process-wide resources, over find_root("") unless set_default_root() chose a root.
    static Resources& get();
    // --res DIR (empty: look the root up again); drops the process-wide cache (a reference
    // from an earlier get() is no longer valid).
    static void set_default_root(std::string dir);
    // The root as the header block says; `flag_dir` is the --res value ("" when not given).
    // Empty when none of the candidates is a folder (one warning "Resources: ...").
    static std::string find_root(const std::string& flag_dir);
    // The process-wide resources' second root (the test binaries' fixtures); kept across
    // set_default_root(); drops the process-wide cache as that does.
    static void set_second_root(std::string dir);

    const std::string& get_root() const { return root_; }

    bool exists(std::string_view path);
    std::optional<std::string> read_text(std::string_view path);
    std::optional<std::vector<uint8_t>> read_bytes(std::string_view path);
    // The full file path of a resource (for libraries that open files themselves); empty when
    // the path is refused or the resource is missing (no warning).
    std::string file_path(std::string_view path);

    // A file named by its full path (a loader or tool handed one): read as a resource of its
    // folder, so it gets the same checks as any resource, and not cached. nullopt, with no
    // warning, when it is missing or not a plain file (the caller names its fallback); a file
    // that is there but unreadable warns as read_bytes() does.
    static std::optional<std::vector<uint8_t>> read_file_bytes(std::string_view file_path);
    // The same, as bytes shared by every holder: while one holds them, the file is not read or
    // kept again (a font used by both the interface and the 3D labels is in memory once).
    static std::shared_ptr<const std::vector<uint8_t>> read_file_shared(std::string_view file_path);

    // Bytes of the small files kept in the cache, for memory checks.
    size_t get_cached_bytes() const;

    // Forget cached contents and remembered misses (after the files changed on disk).
    void clear_cache();

    // Resources expected from a package not in yet: quietly missing until settle_pending().
    void set_pending(std::vector<std::string> paths);
    bool is_pending(std::string_view path) const;
    // The package is in (or gave up): no path is pending any more. A pending path's miss was
    // never remembered, so the files that came are found; one that did not come is now an
    // ordinary miss.
    void settle_pending();

private:
    struct Entry {
        bool found = false;
        bool warned = false;
        std::shared_ptr<const std::string> data;  // null when not cached
        bool second = false;  // found under the second root
    };
    Entry& lookup(std::string_view path);
    std::shared_ptr<const std::string> load(std::string_view path);
    std::string full_path(const Entry& entry, std::string_view path) const;

    std::string root_;
    std::string second_root_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::set<std::string, std::less<>> pending_;
    Entry pending_miss_;  // what lookup() gives for a pending path not on disk yet
};
