/*
 * Turns a relative resource path into file contents, searching one root folder and then a second.
 * A request passes a path check, then lookup(), which remembers per path whether and where the
 * file exists, then read_file(). load() keeps small contents and the warned flag in that same
 * entry, and the text and byte readers return copies of what it gives. The first get() builds the
 * process-wide instance; changing either default root discards it.
 */
#include "engine/resources/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/safe_path.h"

namespace {

// A file of exactly 536,870,912 bytes is accepted; one byte more fails with EFBIG.
constexpr size_t max_resource_bytes = 512u << 20;

std::unique_ptr<Resources>& default_instance() {
    static std::unique_ptr<Resources> instance;
    return instance;
}

// Kept outside the instance, so the choice survives the reset that setting either root causes.
std::string& default_root_override() {
    static std::string root;
    return root;
}

std::string& default_second_root() {
    static std::string root;
    return root;
}

// root + "/" + path by appends (g++ 12 warns falsely about operator+ chains at -O3).
std::string join(const std::string& root, std::string_view path) {
    std::string out;
    out.reserve(root.size() + 1 + path.size());
    out.append(root);
    out += '/';
    out.append(path);
    return out;
}

bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

#ifndef BURY_WEB
bool is_folder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string exe_folder() {
#if defined(__linux__) && !defined(BURY_WEB)
    char buffer[PATH_MAX];
    // readlink() adds no terminating null, so the string is built from the returned length;
    // "/opt/game/app" then gives "/opt/game".
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
#else
    return "";
#endif
}

#endif

// `error` is written only when nullopt comes back. An empty file is a success and gives an empty
// string.
std::optional<std::string> read_file(const std::string& path, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal can interrupt the read before any bytes arrive; that is no failure, so it
            // tries again.
            if (errno == EINTR) continue;
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        data.append(buffer, static_cast<size_t>(n));
        if (data.size() > max_resource_bytes) {
            error = EFBIG;
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return data;
}

}  // namespace

Resources::Resources(std::string root, std::string second_root)
    : root_(std::move(root)), second_root_(std::move(second_root)) {
    // Trailing slashes go because join() adds its own: "res//" becomes "res". A lone "/" stays,
    // since an empty root means no root.
    for (std::string* r : {&root_, &second_root_})
        while (r->size() > 1 && r->back() == '/') r->pop_back();
}

Resources& Resources::get() {
    auto& instance = default_instance();
    if (!instance) {
        const std::string& chosen = default_root_override();
        instance = std::make_unique<Resources>(find_root(chosen), default_second_root());
    }
    return *instance;
}

void Resources::set_default_root(std::string dir) {
    default_root_override() = std::move(dir);
    default_instance().reset();
}

void Resources::set_second_root(std::string dir) {
    default_second_root() = std::move(dir);
    default_instance().reset();
}

std::string Resources::find_root(const std::string& flag_dir) {
#ifdef BURY_WEB
    (void)flag_dir;
    return "/res";
#else
    std::vector<std::string> candidates;
    if (!flag_dir.empty()) candidates.push_back(flag_dir);
    if (const char* env = std::getenv("BURY_RES_DIR"); env && env[0]) candidates.push_back(env);
    if (const std::string exe = exe_folder(); !exe.empty()) candidates.push_back(join(exe, "res"));
    candidates.push_back("res");
    // A bad folder here is only warned about: the loop below skips it and tries the next
    // candidate.
    if (!flag_dir.empty() && !is_folder(flag_dir))
        log_warning(str_printf("Resources: '%s' is not a folder; looking elsewhere", printable_path(flag_dir).c_str()));
    for (const std::string& dir : candidates)
        if (is_folder(dir)) return dir;
    log_warning(str_printf("Resources: no resource folder found (tried %s first); every resource will be missing",
                           printable_path(candidates.front()).c_str()));
    return "";
#endif
}

Resources::Entry& Resources::lookup(std::string_view path) {
    // Map entries do not move, so the returned reference stays valid while other paths are added,
    // until clear_cache().
    auto it = entries_.find(path);
    if (it != entries_.end()) return it->second;
    Entry entry;
    entry.found = !root_.empty() && is_file(join(root_, path));
    // A file present under both roots comes from the first. `second` records the choice, so
    // full_path() joins the right root later.
    if (!entry.found && !second_root_.empty()) entry.found = entry.second = is_file(join(second_root_, path));
    // The disk is checked before the pending set, so a file that has arrived is found even before
    // settle_pending(). Every pending miss shares one member, which the next such lookup
    // overwrites.
    if (!entry.found && is_pending(path)) {
        // Not remembered, and quiet (warned): the file may come with its package.
        pending_miss_ = Entry{false, true, nullptr};
        return pending_miss_;
    }
    return entries_.emplace(std::string(path), std::move(entry)).first->second;
}

std::shared_ptr<const std::string> Resources::load(std::string_view path) {
    if (!is_safe_relative_path(path)) {
        log_warning(str_printf("Resources: refused the path '%s'", printable_path(path).c_str()));
        return nullptr;
    }
    Entry& entry = lookup(path);
    if (entry.data) return entry.data;
    if (entry.found) {
        int error = 0;
        std::optional<std::string> data = read_file(full_path(entry, path), error);
        if (data) {
            auto shared = std::make_shared<const std::string>(std::move(*data));
            // Up to 262,144 bytes stay in the entry; a larger file lives only as long as its
            // callers hold it.
            if (shared->size() <= cache_max_bytes) entry.data = shared;
            return shared;
        }
        // After a failed read the path counts as missing: exists() turns false and no new read is
        // tried until clear_cache().
        entry.found = false;
        if (!entry.warned)
            log_warning(str_printf("Resources: cannot read '%s' (%s)", printable_path(path).c_str(), std::strerror(error)));
        entry.warned = true;
        return nullptr;
    }
    if (!entry.warned)
        log_warning(str_printf("Resources: missing '%s' under '%s'", printable_path(path).c_str(), root_.c_str()));
    entry.warned = true;
    return nullptr;
}

bool Resources::exists(std::string_view path) {
    if (!is_safe_relative_path(path)) return false;
    return lookup(path).found;
}

std::optional<std::string> Resources::read_text(std::string_view path) {
    std::shared_ptr<const std::string> data = load(path);
    if (!data) return std::nullopt;
    return *data;
}

std::optional<std::vector<uint8_t>> Resources::read_bytes(std::string_view path) {
    std::shared_ptr<const std::string> data = load(path);
    if (!data) return std::nullopt;
    return std::vector<uint8_t>(data->begin(), data->end());
}

std::string Resources::file_path(std::string_view path) {
    if (!exists(path)) return "";
    // exists() has checked the path and left a remembered entry, so this second lookup() touches
    // no disk.
    return full_path(lookup(path), path);
}

std::string Resources::full_path(const Entry& entry, std::string_view path) const {
    return join(entry.second ? second_root_ : root_, path);
}

std::optional<std::vector<uint8_t>> Resources::read_file_bytes(std::string_view file_path) {
    // Splits at the last slash: "/a/b.ttf" gives "/a" and "b.ttf", a bare "b.ttf" gets the folder
    // ".", and "/b.ttf" leaves an empty folder that becomes "/".
    const size_t slash = file_path.find_last_of('/');
    std::string folder = slash == std::string_view::npos ? "." : std::string(file_path.substr(0, slash));
    if (folder.empty()) folder = "/";
    const std::string_view name = slash == std::string_view::npos ? file_path : file_path.substr(slash + 1);
    Resources files(std::move(folder));
    // Asked first because read_bytes() alone would warn about a missing file.
    if (!files.exists(name)) return std::nullopt;
    return files.read_bytes(name);
}

std::shared_ptr<const std::vector<uint8_t>> Resources::read_file_shared(std::string_view file_path) {
    // Weak pointers share a live buffer without keeping it: once the last holder lets go, lock()
    // fails and the file is read again. The key is the path as written, so two spellings give two
    // buffers.
    static std::map<std::string, std::weak_ptr<const std::vector<uint8_t>>, std::less<>> held;
    auto it = held.find(file_path);
    if (it != held.end())
        if (std::shared_ptr<const std::vector<uint8_t>> live = it->second.lock()) return live;
    std::optional<std::vector<uint8_t>> bytes = read_file_bytes(file_path);
    if (!bytes) return nullptr;
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    held[std::string(file_path)] = shared;
    return shared;
}

size_t Resources::get_cached_bytes() const {
    size_t bytes = 0;
    for (const auto& [path, entry] : entries_)
        if (entry.data) bytes += entry.data->size();
    return bytes;
}

// Buffers already handed out live on with their holders, and pending paths stay pending.
void Resources::clear_cache() { entries_.clear(); }

void Resources::set_pending(std::vector<std::string> paths) {
    pending_.clear();
    for (std::string& path : paths) pending_.insert(std::move(path));
}

bool Resources::is_pending(std::string_view path) const { return pending_.find(path) != pending_.end(); }

void Resources::settle_pending() { pending_.clear(); }
