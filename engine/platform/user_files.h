// user_files.h: the player's data folder (profile, settings files, captures).
// Desktop: $XDG_DATA_HOME/buryanoboy or ~/.local/share/buryanoboy, or the folder given with
// --user-dir. Web: an IndexedDB-backed mount at /user, synced in once at start (wait for
// is_ready() before the first read) and synced out after every change.
// Every name is relative to the folder and checked by is_safe_relative_path(); a refused name
// is never joined to a path. Every write is atomic: name.tmp is written, flushed and synced,
// renamed over the old file, and the folder itself is synced (desktop), so a failed or
// interrupted write leaves the old file whole.
// Failures return false or nullopt. A missing file is not a warning; a folder that cannot be
// read or written logs ONE warning "UserFiles: ..." until a write succeeds again. Main thread only.
// Left out: locking between two running copies of the game (the last write wins).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UserFiles {
public:
    // A step of the atomic write, for tests that make one of them fail.
    enum class WriteStep { None, Open, Write, Sync, Rename };

    // A folder at `root` (absolute or relative to the working directory); created on the first write.
    explicit UserFiles(std::string root);

    // The process-wide user folder: the one given to set_default_root(), else the platform's.
    static UserFiles& get();
    // --user-dir DIR; moves the process-wide folder (before the game reads anything; a
    // reference from an earlier get() is no longer valid).
    static void set_default_root(std::string dir);
    // The platform's folder: see the header block. Empty when no home folder is known.
    static std::string platform_default_root();

    // Web: mount the folder and start the first sync in (desktop: nothing). The app calls it
    // once at start, then waits for is_ready() before the game loads its profile; until
    // then writes to the web folder are refused (the sync in would wipe them).
    static void start_sync_in();
    // Web: whether the first sync in has finished (desktop: always true).
    static bool is_ready();
    // Web: whether a sync out is running or queued (desktop: always false).
    static bool is_sync_pending();
    // Whether this folder holds what was stored: false for the web folder until its first
    // sync in ends (a read then cannot tell a missing file from one not loaded yet).
    bool is_loaded() const;

    const std::string& get_root() const { return root_; }
    // The full path of a checked name; empty when the name is refused.
    std::string path_of(std::string_view name) const;

    // The whole file; nullopt when missing, unreadable or the name is refused.
    std::optional<std::string> read(std::string_view name);
    // Atomic write (see the header block); missing subfolders of the name are made.
    bool write(std::string_view name, std::string_view data);
    bool exists(std::string_view name) const;
    // False when the file was not there or could not be removed.
    bool remove(std::string_view name);
    // Renames over an existing `to`.
    bool rename(std::string_view from, std::string_view to);
    // An atomic write of `to` with the bytes of `from`.
    bool copy(std::string_view from, std::string_view to);
    // Names of the files (not folders) directly in `folder` ("" = the top), sorted;
    // leftovers of interrupted writes (*.tmp) are left out.
    std::vector<std::string> list(std::string_view folder = "") const;

    // The step at which the last failed write stopped; None after a write that succeeded.
    WriteStep last_write_failure() const { return last_failure_; }

    // Tests only: make `step` of every later write fail (None: back to normal); Rename
    // also fails every rename().
    void fail_at_step_for_testing(WriteStep step) { fail_step_ = step; }
    // Tests only: every later write stops right after `step` and leaves the files as a process
    // killed there would (None: back to normal): Open leaves an empty name.tmp, Write a temp
    // holding half the bytes (killed mid-write), Sync the whole temp synced but not in place,
    // Rename the new file in place. The write returns false; treat the folder as dead after it
    // and start again with a fresh UserFiles on the same root.
    void stop_after_step_for_testing(WriteStep step) { stop_step_ = step; }
    // Tests only: every later read of an existing file fails as an I/O error would.
    void fail_reads_for_testing(bool on) { fail_reads_ = on; }

private:
    bool check_name(std::string_view name) const;
    void warn_once(const std::string& text);
    bool storage_loaded();
    void changed();

    std::string root_;
    WriteStep fail_step_ = WriteStep::None;
    WriteStep stop_step_ = WriteStep::None;
    WriteStep last_failure_ = WriteStep::None;
    bool fail_reads_ = false;
    bool warned_ = false;
};
