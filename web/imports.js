// The functions that progquiz's module imports from web/host.js, named for
// emscripten's link, which otherwise warns of them as undefined. The host
// defines them; nothing here is ever run.
mergeInto(LibraryManager.library, {
  stackframes: function () {},
  functionindex: function () {},
});
