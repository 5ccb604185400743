// The host of progquiz's WebAssembly build, the same in the page and under
// node: it runs the module's _start with the system interface (WASI) that
// the module imports, over the streams that a caller hands it, and gives the
// module the engine's stack trace for a failure report.
//
//   PROGQUIZHOST.run({module, args, read, write}) -> Promise of the exit status
//
// module: the compiled WebAssembly.Module. args: the command line, the
// program's name first. read(count): the next bytes of standard input, at
// most count of them, as a Uint8Array (empty at the end of input), or a
// Promise of one; it throws (or the Promise fails) with an error whose code
// is a POSIX error name ("EISDIR") when the read is rejected. write(fd,
// bytes): hands bytes to descriptor 1 or 2, returns how many it took, and
// throws as read does; the bytes are the module's memory, valid during the
// call alone, and a writer that keeps them keeps a copy. The Promise that
// run returns is fulfilled with the exit status when the program ends, and
// fails when the module traps.
//
// A read that waits suspends the module by Asyncify, which the build applies
// to it for the import fd_read: the stack of WebAssembly frames is unwound
// into memory that the host takes from the module's allocator at the start,
// the read awaited, and the stack rewound by calling _start again, which
// returns to the same read with its bytes.
'use strict';
var PROGQUIZHOST = (function () {
  // WASI's error numbers, in order from 0.
  var ERRORNAMES = ('SUCCESS 2BIG ACCES ADDRINUSE ADDRNOTAVAIL AFNOSUPPORT AGAIN ALREADY ' +
    'BADF BADMSG BUSY CANCELED CHILD CONNABORTED CONNREFUSED CONNRESET DEADLK ' +
    'DESTADDRREQ DOM DQUOT EXIST FAULT FBIG HOSTUNREACH IDRM ILSEQ INPROGRESS INTR ' +
    'INVAL IO ISCONN ISDIR LOOP MFILE MLINK MSGSIZE MULTIHOP NAMETOOLONG NETDOWN ' +
    'NETRESET NETUNREACH NFILE NOBUFS NODEV NOENT NOEXEC NOLCK NOLINK NOMEM NOMSG ' +
    'NOPROTOOPT NOSPC NOSYS NOTCONN NOTDIR NOTEMPTY NOTRECOVERABLE NOTSOCK NOTSUP ' +
    'NOTTY NXIO OVERFLOW OWNERDEAD PERM PIPE PROTO PROTONOSUPPORT PROTOTYPE RANGE ' +
    'ROFS SPIPE SRCH STALE TIMEDOUT TXTBSY XDEV NOTCAPABLE').split(' ');
  var EIO = ERRORNAMES.indexOf('IO');
  var EBADF = ERRORNAMES.indexOf('BADF');
  var ENOSYS = ERRORNAMES.indexOf('NOSYS');

  // The WASI number of a failure's POSIX error name; EIO for any other.
  function errorNumber(failure) {
    var name = failure && typeof failure.code === 'string' ? failure.code : '';
    if (name === 'EWOULDBLOCK') name = 'EAGAIN';
    var number = ERRORNAMES.indexOf(name.replace(/^E/, ''));
    return number > 0 ? number : EIO;
  }

  // The end of the run: proc_exit throws it out of the module.
  function Exit(status) { this.status = status; }

  // The frames of the host's own above the module's in a stack trace that
  // an import makes: the import and wasmFrames.
  var HOSTFRAMES = 2;

  // Asyncify's states (asyncify_get_state) and the room of a suspended stack.
  var REWINDING = 2;
  var ASYNCIFYROOM = 16384;

  function run(options) {
    var instance = null;
    var asyncifyData = 0;
    var pending = null;  // the read under way: {promise, result, failure}
    var encoder = new TextEncoder();
    var args = options.args.map(function (arg) { return encoder.encode(arg + '\0'); });

    // The module's memory, and a view of it as 32-bit words, made again
    // only when the memory has grown (and its buffer with it).
    var wordsView = null;
    function memory() { return instance.exports.memory.buffer; }
    function words() {
      if (!wordsView || wordsView.buffer !== memory()) wordsView = new Uint32Array(memory());
      return wordsView;
    }

    // The spans of an iovec list, as [address, length] pairs.
    function spans(iovs, count) {
      var w = words(), list = [];
      for (var i = 0; i < count; i++) list.push([w[(iovs >> 2) + 2 * i], w[(iovs >> 2) + 2 * i + 1]]);
      return list;
    }

    // Copies BYTES into the spans of IOVS and stores their count at RESULT.
    function deliver(bytes, iovs, count, result) {
      var done = 0;
      spans(iovs, count).forEach(function (span) {
        var part = bytes.subarray(done, done + span[1]);
        new Uint8Array(memory(), span[0], part.length).set(part);
        done += part.length;
      });
      words()[result >> 2] = done;
      return 0;
    }

    function fd_read(fd, iovs, count, result) {
      if (instance.exports.asyncify_get_state() === REWINDING) {
        // Back from the suspension, with the read's outcome.
        instance.exports.asyncify_stop_rewind();
        var outcome = pending;
        pending = null;
        return outcome.failure ? errorNumber(outcome.failure) : deliver(outcome.result, iovs, count, result);
      }
      if (fd !== 0) return EBADF;
      var wanted = spans(iovs, count).reduce(function (sum, span) { return sum + span[1]; }, 0);
      var answer;
      try {
        answer = options.read(wanted);
      } catch (failure) {
        return errorNumber(failure);
      }
      if (!(answer instanceof Promise)) return deliver(answer, iovs, count, result);
      pending = {promise: answer};
      var w = words();
      w[asyncifyData >> 2] = asyncifyData + 8;
      w[(asyncifyData >> 2) + 1] = asyncifyData + ASYNCIFYROOM;
      instance.exports.asyncify_start_unwind(asyncifyData);
      return 0;
    }

    function fd_write(fd, iovs, count, result) {
      if (fd !== 1 && fd !== 2) return EBADF;
      var all;
      if (count === 1) {
        var w = words();
        all = new Uint8Array(memory(), w[iovs >> 2], w[(iovs >> 2) + 1]);
      } else {
        all = concatenate(spans(iovs, count).map(function (span) {
          return new Uint8Array(memory(), span[0], span[1]);
        }));
      }
      var taken;
      try {
        taken = all.length === 0 ? 0 : options.write(fd, all);
      } catch (failure) {
        return errorNumber(failure);
      }
      words()[result >> 2] = taken;
      return 0;
    }

    function concatenate(parts) {
      var total = parts.reduce(function (sum, part) { return sum + part.length; }, 0);
      var all = new Uint8Array(total), at = 0;
      parts.forEach(function (part) { all.set(part, at); at += part.length; });
      return all;
    }

    // The WebAssembly frames of the stack under way, innermost first, as
    // [function index, byte offset in the module] pairs, of the innermost
    // DEPTH frames, the host's own among them: V8 and SpiderMonkey both name
    // a frame "wasm-function[INDEX]:0xOFFSET".
    function wasmFrames(depth) {
      var limit = Error.stackTraceLimit;
      Error.stackTraceLimit = depth;
      var stack = String(new Error().stack);
      Error.stackTraceLimit = limit;
      var frames = [];
      stack.split('\n').forEach(function (line) {
        var found = /wasm-function\[(\d+)\]:0x([0-9a-f]+)/.exec(line);
        if (found) frames.push([Number(found[1]), parseInt(found[2], 16)]);
      });
      return frames;
    }

    function stackframes(buffer, capacity) {
      var frames = wasmFrames(capacity + HOSTFRAMES).slice(0, capacity);
      var w = words();
      frames.forEach(function (frame, i) {
        w[(buffer >> 2) + 2 * i] = frame[0];
        w[(buffer >> 2) + 2 * i + 1] = frame[1];
      });
      return frames.length;
    }

    // A table entry is a function of the module's, whose name is its index
    // in the module (WebAssembly's JavaScript interface says so).
    function functionindex(tableIndex) {
      var entry = instance.exports.__indirect_function_table.get(tableIndex);
      return entry ? Number(entry.name) : 0xffffffff;
    }

    // __builtin_return_address(LEVEL): the place of the call under way in
    // the caller LEVEL + 1 frames out from the function that asks.
    function emscripten_return_address(level) {
      // Each console operation asks for its caller's place, failing or not:
      // a stack trace of only the frames needed is far cheaper to make.
      var frames = wasmFrames(level + 2 + HOSTFRAMES);
      return level + 1 < frames.length ? frames[level + 1][1] : 0;
    }

    var imports = {
      wasi_snapshot_preview1: {
        args_sizes_get: function (countAt, sizeAt) {
          var w = words();
          w[countAt >> 2] = args.length;
          w[sizeAt >> 2] = args.reduce(function (sum, arg) { return sum + arg.length; }, 0);
          return 0;
        },
        args_get: function (argv, buffer) {
          var w = words(), at = buffer;
          args.forEach(function (arg, i) {
            w[(argv >> 2) + i] = at;
            new Uint8Array(memory(), at, arg.length).set(arg);
            at += arg.length;
          });
          return 0;
        },
        proc_exit: function (status) { throw new Exit(status); },
        fd_read: fd_read,
        fd_write: fd_write,
        // The C library's streams, which the program does not use, are
        // closed at exit; standard input is no file to seek in.
        fd_close: function () { return 0; },
        fd_seek: function () { return ERRORNAMES.indexOf('SPIPE'); },
      },
      env: {
        emscripten_return_address: emscripten_return_address,
        emscripten_notify_memory_growth: function () {},
        // The host's reads and writes wait themselves: the module is never
        // told that a stream would block, and so never waits with poll.
        __syscall_poll: function () { return -ENOSYS; },
      },
      progquiz: {stackframes: stackframes, functionindex: functionindex},
    };

    return WebAssembly.instantiate(options.module, imports).then(function (made) {
      instance = made;
      asyncifyData = instance.exports.malloc(ASYNCIFYROOM);
      return new Promise(function (resolve, reject) {
        function step() {
          try {
            instance.exports._start();
          } catch (thrown) {
            if (thrown instanceof Exit) return resolve(thrown.status);
            return reject(thrown);
          }
          if (!pending) return resolve(0);  // _start returned: main returned 0
          instance.exports.asyncify_stop_unwind();
          pending.promise.then(function (bytes) { pending.result = bytes; },
                               function (failure) { pending.failure = failure || {}; })
            .then(function () {
              instance.exports.asyncify_start_rewind(asyncifyData);
              step();
            });
        }
        step();
      });
    });
  }

  return {run: run, Exit: Exit};
})();
if (typeof module !== 'undefined') module.exports = PROGQUIZHOST;
