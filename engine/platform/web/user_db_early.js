// Opens the user folder's database while the code still downloads and compiles: on a first
// visit the open takes a few hundred milliseconds once the page is busy starting up, and the
// title waits for it. Same name, version and store as the IDBFS mount makes (its DB_VERSION 21,
// the store FILE_DATA with its timestamp index); the mount takes the connection only when the
// name and version match, and opens its own after any failure here.
Module['buryUserDb'] = new Promise(function (resolve) {
  try {
    if (typeof indexedDB === 'undefined') { resolve(null); return; }
    var req = indexedDB.open('/user', 21);
    req.onupgradeneeded = function (e) {
      var db = e.target.result;
      var store = db.objectStoreNames.contains('FILE_DATA') ? e.target.transaction.objectStore('FILE_DATA')
                                                           : db.createObjectStore('FILE_DATA');
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = function () { resolve(req.result); };
    req.onerror = function (e) { e.preventDefault(); resolve(null); };
    req.onblocked = function () { resolve(null); };
  } catch (e) {
    resolve(null);
  }
});
