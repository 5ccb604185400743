// progquiz's WebAssembly build under node, as a program of its own: the
// module beside this script runs with the process's standard streams, its
// arguments and its exit status, so that whatever runs progquiz can run
// this build. Reads and writes go to descriptors 0, 1 and 2 as they are
// (terminal, pipe, file), each a system call of its own.
//
//   node launcher.js PROGRAMNAME ARGUMENT...
//
// The script progquiz beside it runs it so, naming in
// PROGQUIZ_CLOSED_STREAMS the descriptors that were closed before node
// opened /dev/null in their place.
'use strict';
const fs = require('fs');
const path = require('path');
const HOST = require(path.join(__dirname, 'host.js'));

// A short sleep of this thread, while a non-blocking stream is not ready.
const NAP = new Int32Array(new SharedArrayBuffer(4));
function nap() {
  Atomics.wait(NAP, 0, 0, 1);
}

const CLOSED = new Set((process.env.PROGQUIZ_CLOSED_STREAMS || '').split(' ').filter(Boolean)
  .map(Number));
function closedStream() {
  return Object.assign(new Error('closed descriptor'), {code: 'EBADF'});
}

// The next bytes of standard input: a read of the thread pool, which the
// module awaits suspended.
function read(count) {
  if (CLOSED.has(0)) throw closedStream();
  const buffer = Buffer.alloc(count);
  return new Promise(function (resolve, reject) {
    (function attempt() {
      fs.read(0, buffer, 0, count, null, function (failure, received) {
        if (failure && failure.code === 'EAGAIN') return setTimeout(attempt, 1);
        if (failure) return reject(failure);
        resolve(new Uint8Array(buffer.buffer, buffer.byteOffset, received));
      });
    })();
  });
}

function write(fd, bytes) {
  if (CLOSED.has(fd)) throw closedStream();
  for (;;) {
    try {
      return fs.writeSync(fd, bytes);
    } catch (failure) {
      if (failure.code !== 'EAGAIN') throw failure;
      nap();
    }
  }
}

const wasm = new WebAssembly.Module(fs.readFileSync(path.join(__dirname, 'progquiz.wasm')));
HOST.run({
  module: wasm,
  args: process.argv.slice(2),
  read: read,
  write: write,
}).then(function (status) {
  process.exit(status);
}, function (trap) {
  // A trap of the module, which the program never meets by design: the
  // engine's message and stack, and the status of an abort.
  try {
    fs.writeSync(2, String(trap && trap.stack || trap) + '\n');
  } catch (ignored) {
    // standard error is gone too
  }
  process.exit(134);
});
