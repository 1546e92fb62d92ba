/*
 * Maps checked relative names to paths under one root and reads, replaces, renames, removes and
 * lists files there with POSIX calls. write(), remove() and rename() first check the names, the
 * root and, on the web, that the first sync in has ended; after a change they sync the folder on
 * desktop or start a sync out through changed(). I/O problems go to warn_once(), whose flag is
 * shared by the instance's operations and cleared only by a successful write().
 */
#include "engine/platform/user_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/safe_path.h"
#ifdef BURY_WEB
#include "engine/platform/internal/web_glue.h"
#endif

namespace {

#ifdef BURY_WEB
constexpr const char* web_root = "/user";
#else
constexpr const char* folder_name = "buryanoboy";
#endif
// 64 MiB, or 67,108,864 bytes. read() fails with EFBIG once it holds more than this, so a file of
// exactly this size still loads.
constexpr size_t max_file_bytes = 64u << 20;

// Null until the first get() and again after set_default_root(). As a local static it exists from
// its first use, whatever order other globals are built in.
std::unique_ptr<UserFiles>& default_instance() {
    static std::unique_ptr<UserFiles> instance;
    return instance;
}

// Empty means no override: get() then asks platform_default_root().
std::string& default_root_override() {
    static std::string root;
    return root;
}

// a + "/" + b, built by appends: g++ 12 at -O3 gives a false -Wrestrict on operator+ chains.
std::string join(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + 1 + b.size());
    out.append(a);
    out += '/';
    out.append(b);
    return out;
}

// "/user/a.txt" gives "/user", "/user" gives "/", and a bare "a.txt" gives ".".
std::string parent_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The length test must come first: for a shorter text the subtraction would wrap around and
// substr() would throw.
bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// One write() may take only part of the data, so the loop drops what was taken and goes on. On
// false, errno still holds the reason for the caller's message.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// mkdir -p: the root itself may be new, and so may ~/.local/share above it.
bool make_folders(const std::string& folder) {
    // Works upwards until a folder exists, then creates on the way back. With only /a present,
    // /a/b/c first makes /a/b and then c. On failure errno tells why, so a plain file in the way
    // sets ENOTDIR by hand.
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) return false;
    const std::string parent = parent_of(folder);
    // "/" is its own parent and "." is the working directory; the recursion stops at both.
    if (parent != folder && parent != "." && !make_folders(parent)) return false;
    // EEXIST counts as success: another process may have made the folder since the stat() above.
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// Makes the rename durable. Some file systems refuse fsync on a folder; that is not a failure
// of the write, which has already replaced the file.
void sync_folder(const std::string& folder) {
#ifndef BURY_WEB
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    (void)folder;
#endif
}

}  // namespace

// "/user/" becomes "/user", so joined paths have no double slash and is_loaded() can compare the
// root with web_root; a lone "/" is kept.
UserFiles::UserFiles(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

UserFiles& UserFiles::get() {
    auto& instance = default_instance();
    if (!instance) {
        const std::string& root = default_root_override();
        instance = std::make_unique<UserFiles>(root.empty() ? platform_default_root() : root);
    }
    return *instance;
}

void UserFiles::set_default_root(std::string dir) {
    default_root_override() = std::move(dir);
    default_instance().reset();
}

std::string UserFiles::platform_default_root() {
#ifdef BURY_WEB
    return web_root;
#else
    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return join(xdg, folder_name);
    const char* home = std::getenv("HOME");
    // HOME=/home/player gives /home/player/.local/share/buryanoboy.
    if (home && home[0] == '/') return join(join(home, ".local/share"), folder_name);
    return "";
#endif
}

void UserFiles::start_sync_in() {
#ifdef BURY_WEB
    web_glue::user_folder_mount(get().get_root());
#endif
}

bool UserFiles::is_ready() {
#ifdef BURY_WEB
    return web_glue::user_folder_ready();
#else
    return true;
#endif
}

bool UserFiles::is_sync_pending() {
#ifdef BURY_WEB
    return web_glue::user_folder_sync_pending();
#else
    return false;
#endif
}

// An empty result means either a refused name or no root. Nothing is logged, so exists() can ask
// quietly.
std::string UserFiles::path_of(std::string_view name) const {
    if (root_.empty() || !is_safe_relative_path(name)) return "";
    return join(root_, name);
}

// Logs each refusal directly, so a bad name does not use up the single warning kept for I/O
// problems.
bool UserFiles::check_name(std::string_view name) const {
    if (is_safe_relative_path(name)) return true;
    log_warning(str_printf("UserFiles: refused the name '%s' (not a plain relative name)",
                           printable_path(name).c_str()));
    return false;
}

void UserFiles::warn_once(const std::string& text) {
    if (warned_) return;
    warned_ = true;
    log_warning(text);
}

// Only the web root waits for the first sync in; an instance on another root counts as loaded from
// the start.
bool UserFiles::is_loaded() const {
#ifdef BURY_WEB
    return root_ != web_root || web_glue::user_folder_ready();
#else
    return true;
#endif
}

bool UserFiles::storage_loaded() {
#ifdef BURY_WEB
    // The first sync in replaces the folder with what IndexedDB holds, so anything written
    // before it ends would be lost; refuse it instead of reporting a success.
    if (!is_loaded()) {
        warn_once("UserFiles: the browser's storage is not loaded yet; nothing was written");
        return false;
    }
#endif
    return true;
}

void UserFiles::changed() {
#ifdef BURY_WEB
    web_glue::user_folder_sync_out();
#endif
}

std::optional<std::string> UserFiles::read(std::string_view name) {
    if (!check_name(name)) return std::nullopt;
    if (root_.empty()) {
        warn_once("UserFiles: no user data folder (no home folder known)");
        return std::nullopt;
    }
    const std::string path = path_of(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is an ordinary answer, for example on a first run, so it stays out of the
        // log.
        if (errno != ENOENT)
            warn_once(str_printf("UserFiles: cannot read '%s' (%s)", path.c_str(), std::strerror(errno)));
        return std::nullopt;
    }
    std::string data;
    char buffer[16384];
    bool ok = true;
    // Tested after the open, so a missing file still gives a quiet nullopt while reads are made to
    // fail.
    if (fail_reads_) {
        errno = EIO;
        ok = false;
    }
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        data.append(buffer, static_cast<size_t>(n));
        if (data.size() > max_file_bytes) {
            errno = EFBIG;
            ok = false;
            break;
        }
    }
    // close() may change errno, so the reason is saved before it.
    const int saved = errno;
    ::close(fd);
    if (!ok) {
        warn_once(str_printf("UserFiles: cannot read '%s' (%s)", path.c_str(), std::strerror(saved)));
        return std::nullopt;
    }
    return data;
}

// The old file is untouched until the rename. The temp file lies in the same folder, since
// rename() cannot cross file systems. Refusals before the first step leave last_failure_ at Open.
bool UserFiles::write(std::string_view name, std::string_view data) {
    last_failure_ = WriteStep::Open;  // until the write gets further
    if (!check_name(name)) return false;
    if (root_.empty()) {
        warn_once("UserFiles: no user data folder (no home folder known)");
        return false;
    }
    if (!storage_loaded()) return false;
    const std::string path = path_of(name);
    const std::string tmp = path + ".tmp";
    const std::string folder = parent_of(path);
    // step is the word for the log and at_step the value for last_write_failure(). They are
    // declared before the first goto because a jump may not skip an initialised local; `closed`
    // has its own block for the same reason.
    const char* step = "make the folder";
    WriteStep at_step = WriteStep::Open;
    int fd = -1;
    // Sets EIO so that the failed path logs a real reason for a forced failure too.
    auto fail = [&](WriteStep at) {
        if (fail_step_ != at) return false;
        errno = EIO;
        return true;
    };

    if (!make_folders(folder)) goto failed;
    step = "create";
    // O_TRUNC empties a temp file left by an interrupted write.
    fd = fail(WriteStep::Open) ? -1 : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) goto failed;
    if (stop_step_ == WriteStep::Open) goto killed;
    step = "write";
    at_step = WriteStep::Write;
    if (stop_step_ == WriteStep::Write) {
        write_all(fd, data.substr(0, data.size() / 2));
        goto killed;
    }
    if (fail_step_ == WriteStep::Write) {
        // A short write, as a full disk gives: half the bytes reach the temp file.
        write_all(fd, data.substr(0, data.size() / 2));
        errno = ENOSPC;
        goto failed;
    }
    if (!write_all(fd, data)) goto failed;
    step = "sync";
    at_step = WriteStep::Sync;
    // The data must be on disk before the rename; otherwise a power loss could leave the new name
    // on an empty or partial file.
    if (fail(WriteStep::Sync) || ::fsync(fd) != 0) goto failed;
    step = "close";
    {
        const int closed = ::close(fd);
        // Cleared before the result is tested, so the failed path does not close the descriptor
        // twice. A failed close is recorded as Sync, because at_step has not moved on.
        fd = -1;
        if (closed != 0) goto failed;
    }
    if (stop_step_ == WriteStep::Sync) goto killed;
    step = "replace";
    at_step = WriteStep::Rename;
    if (fail(WriteStep::Rename) || ::rename(tmp.c_str(), path.c_str()) != 0) goto failed;
    if (stop_step_ == WriteStep::Rename) goto killed;
    sync_folder(folder);
    // A full success re-arms warn_once(), so the next problem is logged again.
    warned_ = false;
    last_failure_ = WriteStep::None;
    changed();
    return true;

killed:
    // Tests only: the process died here, so nothing is cleaned up or reported.
    if (fd >= 0) ::close(fd);
    last_failure_ = stop_step_;
    return false;

failed : {
    // Saved first, because close() and unlink() below may overwrite errno. The unlink() may find
    // no temp file, when the folder or the open failed; that is ignored.
    const int saved = errno;
    last_failure_ = at_step;
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    warn_once(str_printf("UserFiles: cannot write '%s' (%s failed: %s)", path.c_str(), step,
                         std::strerror(saved)));
    return false;
}
}

// True for a folder as well as a file. It asks only the disk, so on the web a file not yet synced
// in counts as absent.
bool UserFiles::exists(std::string_view name) const {
    const std::string path = path_of(name);
    if (path.empty()) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool UserFiles::remove(std::string_view name) {
    if (!check_name(name) || root_.empty() || !storage_loaded()) return false;
    const std::string path = path_of(name);
    if (::unlink(path.c_str()) != 0) {
        if (errno != ENOENT)
            warn_once(str_printf("UserFiles: cannot remove '%s' (%s)", path.c_str(), std::strerror(errno)));
        return false;
    }
    sync_folder(parent_of(path));
    changed();
    return true;
}

bool UserFiles::rename(std::string_view from, std::string_view to) {
    if (!check_name(from) || !check_name(to) || root_.empty() || !storage_loaded()) return false;
    const std::string source = path_of(from);
    const std::string target = path_of(to);
    // A forced failure makes no system call, so errno is set by hand for the warning.
    if (fail_step_ == WriteStep::Rename) errno = EIO;
    // rename() does not create folders, so the target's are made first; they stay even if the
    // source then proves missing.
    if (fail_step_ == WriteStep::Rename || !make_folders(parent_of(target)) ||
        ::rename(source.c_str(), target.c_str()) != 0) {
        if (errno != ENOENT)
            warn_once(str_printf("UserFiles: cannot rename '%s' to '%s' (%s)", source.c_str(), target.c_str(),
                                 std::strerror(errno)));
        return false;
    }
    sync_folder(parent_of(target));
    // A move between folders changes both, so both are synced.
    if (parent_of(source) != parent_of(target)) sync_folder(parent_of(source));
    changed();
    return true;
}

// The target name is checked before the read, so a bad one costs no I/O. The whole file passes
// through memory, within read()'s size limit.
bool UserFiles::copy(std::string_view from, std::string_view to) {
    if (!check_name(to)) return false;
    const std::optional<std::string> data = read(from);
    if (!data) return false;
    return write(to, *data);
}

std::vector<std::string> UserFiles::list(std::string_view folder) const {
    std::vector<std::string> names;
    std::string path = root_;
    if (!folder.empty()) {
        if (!is_safe_relative_path(folder)) return names;
        path = join(path, folder);
    }
    if (root_.empty()) return names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || ends_with(name, ".tmp")) continue;
        struct stat st {};
        // stat() follows links, so a link to a regular file is listed; an entry that vanished
        // since readdir() is skipped.
        if (::stat(join(path, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
    // readdir() gives no fixed order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}
