// The browser halves of the platform services. Each EM_JS function is fixed text that takes
// its data as arguments (never script text built from data). EM_JS bodies end up on one
// line, so they use only /* */ comments. Answers come back through the exported bury_*
// functions below, called from the browser's callbacks between frames.
#include "engine/platform/internal/web_glue.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace {

// The sync flags let at most one syncfs run at a time. syncing is set before the JavaScript call
// and cleared in bury_user_sync_done; however many requests arrive meanwhile, sync_again folds
// them into one further sync out.
struct GlueState {
    bool mounted = false;
    bool ready = false;
    bool syncing = false;     // a sync (in or out) is running
    bool sync_again = false;  // a change came while it ran
    bool warned = false;
    web_glue::HttpDoneHandler http_done;
    web_glue::PackageProgressHandler package_progress;
    web_glue::PackageDoneHandler package_done;
    std::function<void(int)> page_event;
};

// Built on first use, so a handler can be set at any point of program start.
GlueState& state() {
    static GlueState s;
    return s;
}

// Takes ownership of a block from bury_glue_alloc: copies it, then frees it. Null, as when the
// allocation failed, gives an empty string, and text ends at its first zero byte.
std::string take_string(char* text) {
    if (!text) return "";
    std::string out(text);
    std::free(text);
    return out;
}

// One flag serves every cause, so only the first storage problem is logged.
void warn_storage(const char* what) {
    if (state().warned) return;
    state().warned = true;
    log_warning(str_printf("UserFiles: %s; progress is kept only until the page closes", what));
}

}  // namespace

// JS -> C++ entry points. ---------------------------------------------------------------------

extern "C" {

// Uses malloc because take_string releases the block with free; the two must stay a pair.
EMSCRIPTEN_KEEPALIVE void* bury_glue_alloc(int bytes) { return bytes > 0 ? std::malloc(static_cast<size_t>(bytes)) : nullptr; }

// phase 1: the first sync in; 0: a sync out. `status`: 0 ok, 1 failed, 2 no IndexedDB here.
EMSCRIPTEN_KEEPALIVE void bury_user_sync_done(int phase, int status) {
    GlueState& s = state();
    // Must be cleared before the restart below, or user_folder_sync_out would see a running sync
    // and only set sync_again once more.
    s.syncing = false;
    // Set whatever the status, so a caller waiting on user_folder_ready also gets past a failed
    // load or a browser without IDBFS.
    if (phase == 1) s.ready = true;
    if (status == 2) warn_storage("no browser storage (IDBFS) in this build");
    else if (status != 0) warn_storage(phase == 1 ? "cannot load saved data from the browser's storage"
                                                  : "cannot save to the browser's storage");
    // The flag is cleared before the call because without IDBFS the sync out reports back at once,
    // re-entering this function; with the flag still set it would recurse without end.
    if (s.sync_again) {
        s.sync_again = false;
        web_glue::user_folder_sync_out();
    }
}

EMSCRIPTEN_KEEPALIVE void bury_http_done(int id, int result, int status, char* body) {
    // Taken before the handler is checked, so the body is freed even when nobody listens.
    std::string text = take_string(body);
    if (state().http_done) state().http_done(id, result, status, std::move(text));
}

EMSCRIPTEN_KEEPALIVE void bury_package_progress(double received, double bytes) {
    if (state().package_progress) state().package_progress(received, bytes);
}

EMSCRIPTEN_KEEPALIVE void bury_package_done(int status, int files) {
    if (state().package_done) state().package_done(status, files);
}

EMSCRIPTEN_KEEPALIVE void bury_page_event(int kind) {
    if (state().page_event) state().page_event(kind);
}

}  // extern "C"

// The fixed JavaScript. ----------------------------------------------------------------------

EM_JS(void, bury_js_idbfs_mount, (const char* dir), {
    var path = UTF8ToString(dir);
    if (typeof FS === "undefined" || typeof IDBFS === "undefined") { _bury_user_sync_done(1, 2); return; }
    try { FS.mkdir(path); } catch (e) { /* already there */ }
    try { FS.mount(IDBFS, {}, path); } catch (e) { _bury_user_sync_done(1, 1); return; }
    var sync = function() { FS.syncfs(true, function(err) { _bury_user_sync_done(1, err ? 1 : 0); }); };
    /* The page's early open of the same database (user_db_early.js), when it matches. */
    var early = Module["buryUserDb"];
    if (!early || typeof early.then !== "function") { sync(); return; }
    early.then(function(db) {
        // Putting the open handle in IDBFS.dbs lets syncfs use it instead of opening the database
        // again. It is taken only if name and version match and no handle is there yet; otherwise
        // it is closed, since a lingering connection can block a later upgrade.
        if (db && db.name === path && db.version === IDBFS.DB_VERSION && !IDBFS.dbs[path]) IDBFS.dbs[path] = db;
        else if (db) db.close();
        // Runs whether or not the early handle was used, and is also the rejection handler, so a
        // failed early open still leads to a normal load.
        sync();
    }, sync);
});

// The first argument of syncfs gives the direction: false writes memory to IndexedDB, true (used
// by the mount) loads from it.
EM_JS(void, bury_js_idbfs_sync_out, (), {
    if (typeof FS === "undefined" || typeof IDBFS === "undefined") { _bury_user_sync_done(0, 2); return; }
    FS.syncfs(false, function(err) { _bury_user_sync_done(0, err ? 1 : 0); });
});

// Returns 1 once the request is under way; the answer then comes through bury_http_done. Result 0
// means the server answered with any status, so a 404 is result 0 with status 404; 2 is a timeout
// and 3 any other failure.
EM_JS(int, bury_js_http_start, (int id, const char* url, const char* body, int body_len, int timeout_ms), {
    try {
        if (typeof fetch !== "function") return 0;
        var target = UTF8ToString(url);
        // Copies the bytes out of the wasm heap: the caller's string may be gone, or the heap may
        // have grown, before the browser has sent them. The length is explicit, so zero bytes
        // survive.
        var data = HEAPU8.slice(body, body + body_len);
        var all = Module.buryHttp || (Module.buryHttp = {});
        var ctrl = (typeof AbortController !== "undefined") ? new AbortController() : null;
        var entry = { ctrl: ctrl, timer: 0, timedOut: false };
        all[id] = entry;
        var finish = function(result, status, text) {
            // Compares the entry, not just the id, so a late answer to a cancelled request stays
            // silent even if its id has been used again.
            if (all[id] !== entry) return; /* cancelled */
            delete all[id];
            if (entry.timer) clearTimeout(entry.timer);
            // The extra byte is for the terminator. Ownership of the block passes to
            // bury_http_done; if the allocation fails, p is 0 and the body arrives empty.
            var n = lengthBytesUTF8(text) + 1;
            var p = _bury_glue_alloc(n);
            if (p) stringToUTF8(text, p, n);
            _bury_http_done(id, result, status, p);
        };
        // timedOut is set before abort() because the rejection that follows reads it to tell 2
        // from 3. The timer runs until finish, so it also covers reading the body. Without
        // AbortController there is no timeout.
        if (timeout_ms > 0 && ctrl) entry.timer = setTimeout(function() { entry.timedOut = true; ctrl.abort(); }, timeout_ms);
        // With redirect "error" a redirect rejects the fetch and is reported as result 3; the body
        // is not posted on to another address.
        fetch(target, { method: "POST", headers: { "Content-Type": "application/json" }, body: data,
                        redirect: "error", signal: ctrl ? ctrl.signal : undefined })
            .then(function(r) { return r.text().then(function(t) { finish(0, r.status, t); }); })
            .catch(function(e) { finish(entry.timedOut ? 2 : 3, 0, ""); });
        return 1;
    } catch (e) {
        return 0;
    }
});

// The entry goes before abort(), so the rejection finds nothing in finish and the done handler is
// not called for a cancelled request. An unknown id does nothing.
EM_JS(void, bury_js_http_cancel, (int id), {
    var all = Module.buryHttp;
    if (!all || !all[id]) return;
    var entry = all[id];
    delete all[id];
    if (entry.timer) clearTimeout(entry.timer);
    try { if (entry.ctrl) entry.ctrl.abort(); } catch (e) {}
});

/* The package's bytes land in one buffer; each file is a view of it (MEMFS may own the view),
   so the package is held once. Paths come from our own index but are checked all the same. */
EM_JS(void, bury_js_package_fetch, (const char* index_file, const char* root_dir), {
    var fail = function(code) { _bury_package_done(code, 0); };
    var index;
    var root = UTF8ToString(root_dir);
    try { index = JSON.parse(FS.readFile(UTF8ToString(index_file), { encoding: "utf8" })); } catch (e) { fail(1); return; }
    if (!index || typeof index.data !== "string" || !Array.isArray(index.files) || typeof fetch !== "function") { fail(1); return; }
    var total = Number(index.bytes) || 0;
    var safe = function(p) {
        // Accepts relative paths of letters, digits, "_", "-" and ".". "a/b.png" passes; "/a" and
        // "a//b" fail on their empty part, "../a" on its "..".
        var parts = p.split("/");
        for (var i = 0; i < parts.length; ++i) {
            var s = parts[i];
            if (!s || s === "." || s === "..") return false;
            for (var j = 0; j < s.length; ++j) {
                var c = s.charCodeAt(j);
                if (!((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95 || c === 45 || c === 46)) return false;
            }
        }
        return true;
    };
    var place = function(bytes) {
        // The offsets in the index hold only for a package of exactly this size. Failure codes: 1
        // unusable index or no fetch, 2 failed download, 3 wrong size.
        if (bytes.length !== total) { fail(3); return; }
        var n = 0;
        index.files.forEach(function(f) {
            if (!Array.isArray(f) || typeof f[0] !== "string" || !safe(f[0])) return;
            var start = Number(f[1]), end = Number(f[2]);
            // Written as a negated test so that NaN, from a missing or non-numeric offset, is
            // refused too. end is exclusive, so start == end gives an empty file.
            if (!(start >= 0 && end >= start && end <= bytes.length)) return;
            var slash = f[0].lastIndexOf("/");
            var dir = slash < 0 ? "" : f[0].substring(0, slash);
            try {
                if (dir) FS.createPath(root, dir, true, true);
                // Created readable but not writable; the last argument is what lets MEMFS keep the
                // view instead of copying it.
                FS.createDataFile(root + (dir ? "/" + dir : ""), f[0].substring(slash + 1), bytes.subarray(start, end), true, false, true);
                ++n;
            } catch (e) { /* already there: keep the preloaded one */ }
        });
        // n counts the files created here: with 10 listed and 2 already present, status 0 comes
        // with 8.
        _bury_package_done(0, n);
    };
    fetch(index.data).then(function(r) {
        // fetch resolves for HTTP errors as well; throwing turns them into code 2 below.
        if (!r.ok) throw new Error("status " + r.status);
        // Without a readable stream the body is taken whole, and no progress is reported.
        if (!r.body || typeof r.body.getReader !== "function")
            return r.arrayBuffer().then(function(b) { place(new Uint8Array(b)); });
        var reader = r.body.getReader();
        var buf = new Uint8Array(total);
        var got = 0;
        var pump = function() {
            return reader.read().then(function(c) {
                // A download that ends early is passed on shortened so that place refuses it: 900
                // of 1000 bytes gives length 900 and code 3.
                if (c.done) { place(got === buf.length ? buf : buf.subarray(0, Math.min(got, buf.length))); return; }
                // Checked before set(), which throws when a chunk does not fit. Returning without
                // pump() ends the loop.
                if (got + c.value.length > buf.length) { fail(3); reader.cancel(); return; }
                buf.set(c.value, got);
                got += c.value.length;
                _bury_package_progress(got, total);
                return pump();
            });
        };
        // Returning the chain carries a read error to the catch below.
        return pump();
    }).catch(function(e) { fail(2); });
});

// The query comes without its "?". The block belongs to the caller, and take_string frees it.
EM_JS(char*, bury_js_page_query, (), {
    var q = "";
    try { q = (typeof location !== "undefined" && location.search) ? location.search.substring(1) : ""; } catch (e) {}
    var n = lengthBytesUTF8(q) + 1;
    var p = _bury_glue_alloc(n);
    if (p) stringToUTF8(q, p, n);
    return p;
});

EM_JS(char*, bury_js_user_agent, (), {
    var ua = "";
    try { ua = (typeof navigator !== "undefined" && navigator.userAgent) ? String(navigator.userAgent) : ""; } catch (e) {}
    var n = lengthBytesUTF8(ua) + 1;
    var p = _bury_glue_alloc(n);
    if (p) stringToUTF8(ua, p, n);
    return p;
});

EM_JS(int, bury_js_page_hidden, (), {
    try { return (typeof document !== "undefined" && document.visibilityState === "hidden") ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(int, bury_js_has_vibrate, (), {
    try { return (typeof navigator !== "undefined" && typeof navigator.vibrate === "function") ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(int, bury_js_is_webdriver, (), {
    try { return (typeof navigator !== "undefined" && navigator.webdriver === true) ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(int, bury_js_send_beacon, (const char* url, const char* body), {
    try {
        var u = UTF8ToString(url);
        var b = UTF8ToString(body);
        if (typeof navigator !== "undefined" && typeof navigator.sendBeacon === "function") {
            // sendBeacon returns false when the browser will not queue the data; then a keepalive
            // fetch, which may outlive the page, is tried. A result of 1 means handed over, not
            // delivered.
            if (navigator.sendBeacon(u, b)) return 1;
        }
        if (typeof fetch === "function") {
            fetch(u, { method: "POST", body: b, keepalive: true, mode: "no-cors" }).catch(function(e) {});
            return 1;
        }
    } catch (e) {}
    return 0;
});

// Kind 0 comes on hiding and on showing alike, so the handler has to ask page_hidden() which it
// was; kind 1 is pagehide.
EM_JS(void, bury_js_hook_page_events, (), {
    try {
        if (typeof document !== "undefined")
            document.addEventListener("visibilitychange", function() { _bury_page_event(0); });
        if (typeof window !== "undefined")
            window.addEventListener("pagehide", function() { _bury_page_event(1); });
    } catch (e) {}
});

// C++ side. ---------------------------------------------------------------------------------

namespace web_glue {

void user_folder_mount(const std::string& dir) {
    GlueState& s = state();
    if (s.mounted) return;
    s.mounted = true;
    // Set before the call because the mount can report failure before it returns; set afterwards,
    // syncing would stay true for good.
    s.syncing = true;
    bury_js_idbfs_mount(dir.c_str());
}

bool user_folder_ready() { return state().ready; }

void user_folder_sync_out() {
    GlueState& s = state();
    // Before the first sync in has finished, a sync out would overwrite the saved data.
    if (!s.ready || s.syncing) {
        // Also taken before the mount: the request then waits and runs when the first sync in is
        // done.
        s.sync_again = true;
        return;
    }
    s.syncing = true;
    bury_js_idbfs_sync_out();
}

bool user_folder_sync_pending() { return state().syncing || state().sync_again; }

bool http_start(int id, const std::string& url, const std::string& body, double timeout_sec) {
    // Rounds to the nearest millisecond: 1.5 s gives 1500. A timeout under half a millisecond
    // becomes 0, which means none.
    const int timeout_ms = timeout_sec > 0.0 ? static_cast<int>(timeout_sec * 1000.0 + 0.5) : 0;
    return bury_js_http_start(id, url.c_str(), body.data(), static_cast<int>(body.size()), timeout_ms) != 0;
}

void http_cancel(int id) { bury_js_http_cancel(id); }

// One handler serves all requests, which it tells apart by id.
void set_http_done_handler(HttpDoneHandler handler) { state().http_done = std::move(handler); }

void package_fetch(const std::string& index_file, const std::string& root, PackageProgressHandler progress,
                   PackageDoneHandler done) {
    // Both handlers are stored before the fetch starts, since an unreadable index calls
    // bury_package_done at once. A later fetch replaces them.
    state().package_progress = std::move(progress);
    state().package_done = std::move(done);
    bury_js_package_fetch(index_file.c_str(), root.c_str());
}

std::string page_query() { return take_string(bury_js_page_query()); }
std::string user_agent() { return take_string(bury_js_user_agent()); }
bool page_hidden() { return bury_js_page_hidden() != 0; }
bool has_vibrate() { return bury_js_has_vibrate() != 0; }
bool is_webdriver() { return bury_js_is_webdriver() != 0; }

bool send_beacon(const std::string& url, const std::string& body) {
    return bury_js_send_beacon(url.c_str(), body.c_str()) != 0;
}

void set_page_event_handler(std::function<void(int kind)> handler) {
    // The page listeners look the handler up at each event, so swapping one handler for another
    // needs no second pair of listeners.
    const bool first = !state().page_event;
    state().page_event = std::move(handler);
    if (first) bury_js_hook_page_events();
}

}  // namespace web_glue
