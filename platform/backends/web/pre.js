// Runs inside the game's module before main: the persistent folder on IndexedDB.
// The saved state is read from IndexedDB before the game starts and written back shortly after
// every change to a file there, when the page is hidden and when it is closed.
(function () {
  var dir = '/persist';
  var syncing = false;
  var again = false;
  var timer = null;

  // Writes the folder to IndexedDB; a request during a write is served by one more write after it.
  function sync() {
    if (timer) {
      clearTimeout(timer);
      timer = null;
    }
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('fizzlemoor: cannot store the saved state: ' + err);
      else Module.fizzStoredCount = (Module.fizzStoredCount || 0) + 1;
      if (again) {
        again = false;
        sync();
      }
    });
  }

  // Many writes of one save (a database commit) end in one write to IndexedDB.
  function soon(path) {
    if (typeof path !== 'string' || path.indexOf(dir + '/') !== 0) return;
    if (!timer) timer = setTimeout(sync, 0);
  }

  function pathOf(stream) {
    return stream && typeof stream.path === 'string' ? stream.path : '';
  }

  // Notes the changes made to files of the folder (the game names them by absolute paths).
  function watchWrites() {
    var write = FS.write;
    FS.write = function (stream) {
      var n = write.apply(this, arguments);
      soon(pathOf(stream));
      return n;
    };
    ['unlink', 'rename', 'truncate'].forEach(function (name) {
      var op = FS[name];
      FS[name] = function (path) {
        var r = op.apply(this, arguments);
        soon(path);
        return r;
      };
    });
  }

  Module.fizzSyncStorage = sync;
  Module.preRun = Module.preRun || [];
  if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
  Module.preRun.push(function () {
    FS.mkdir(dir);
    FS.mount(IDBFS, {}, dir);
    addRunDependency('fizz-storage');
    FS.syncfs(true, function (err) {
      if (err) console.error('fizzlemoor: cannot read the saved state: ' + err);
      watchWrites();
      removeRunDependency('fizz-storage');
    });
  });
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', sync);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') sync();
    });
  }
})();
