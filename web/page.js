// The page's own script: progquiz's module (PROGQUIZMODULE, the Promise of
// its compilation from the base64 that the page holds) run
// by the host (PROGQUIZHOST) in a terminal of xterm.js, which the page
// gives the line editing of a terminal in its canonical mode. Nothing is
// fetched, sent or stored.
//
// What a test can read of the run:
//   document.body.dataset.state  "starting"; "reading" while a read waits
//                                for a line; "running" otherwise; "ended"
//                                once the run has ended
//   document.body.dataset.status the exit status, once ended (130 after
//                                Ctrl+C, as a shell tells it)
//   document.title               "progquiz" while it runs; "progquiz:
//                                ended, exit status N" once ended
//   window.PROGQUIZPAGE          {terminal: the xterm.js Terminal,
//                                output: the bytes of standard output so far,
//                                errors: those of standard error,
//                                restart(): starts again}
// Keys: Enter hands the line over, Backspace takes back a character of it
// and Ctrl+U all of it, Ctrl+D at the start of a line ends the input
// (elsewhere it hands over the line so far), Ctrl+C ends the run; once it
// has ended, Enter starts again. Other control keys are no part of a line.
'use strict';
(function () {
  var TITLE = document.title;
  var INTERRUPTED = 130;  // a shell's status of a program ended by Ctrl+C
  var body = document.body;
  var ending = document.getElementById('ending');
  var endingText = document.getElementById('ending-text');
  var again = document.getElementById('again');
  var terminal = new Terminal({convertEol: true, cursorBlink: true, scrollback: 5000,
                               fontFamily: 'monospace'});
  terminal.open(document.getElementById('terminal'));
  var encoder = new TextEncoder();

  var compiled = PROGQUIZMODULE;

  // The terminal's size: its characters as large as the browser's zoom
  // makes them, and as many columns and rows as fit (the text wraps at the
  // last column), measured on a line of the terminal's font.
  var FONTSIZE = 16;
  var LINEHEIGHT = 1.2;
  var ruler = document.createElement('span');
  ruler.textContent = 'MMMMMMMMMM';
  ruler.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font-family:' +
    terminal.options.fontFamily + ';font-size:' + FONTSIZE + 'px';
  document.body.appendChild(ruler);
  terminal.options.fontSize = FONTSIZE;
  terminal.options.lineHeight = LINEHEIGHT;
  function fit() {
    var box = document.getElementById('terminal');
    var cell = ruler.getBoundingClientRect().width / 10 || FONTSIZE * 0.6;
    var cols = Math.max(20, Math.floor((box.clientWidth - 8) / cell));
    var rows = Math.max(5, Math.floor((box.clientHeight - 8) / (FONTSIZE * LINEHEIGHT)));
    if (cols !== terminal.cols || rows !== terminal.rows) terminal.resize(cols, rows);
    // xterm.js draws a row taller than the font's size times the line
    // height (by the font's own height): as many rows as fit at the height
    // that it draws them, which it gives as soon as it has resized.
    var drawn = terminal.element.querySelector('.xterm-screen').getBoundingClientRect().height /
      terminal.rows;
    rows = Math.max(5, Math.floor((box.clientHeight - 8) / drawn));
    if (rows !== terminal.rows) terminal.resize(cols, rows);
  }
  window.addEventListener('resize', fit);

  var run = null;  // the run under way

  function start() {
    terminal.reset();
    ending.hidden = true;
    fit();
    document.title = TITLE;
    delete body.dataset.status;
    var state = {
      line: '',        // the line being edited
      queued: [],      // lines handed over, as byte arrays, or null for the end of input
      waiting: null,   // the read that waits: {count, resolve}
      ended: false,
      written: {1: [], 2: []},  // the bytes of each write, by descriptor
    };
    run = state;
    // What the run has written to a descriptor, joined when it is asked for:
    // joined at every write, a long session's output would be copied anew
    // for each of its lines.
    function joined(fd) {
      var parts = state.written[fd];
      if (parts.length > 1) {
        var all = new Uint8Array(parts.reduce(function (sum, part) { return sum + part.length; }, 0));
        parts.reduce(function (at, part) { all.set(part, at); return at + part.length; }, 0);
        state.written[fd] = parts = [all];
      }
      return parts.length ? parts[0] : new Uint8Array(0);
    }
    window.PROGQUIZPAGE = {terminal: terminal, restart: restart};
    Object.defineProperty(window.PROGQUIZPAGE, 'output', {get: function () { return joined(1); }});
    Object.defineProperty(window.PROGQUIZPAGE, 'errors', {get: function () { return joined(2); }});
    body.dataset.state = 'running';

    // Takes at most COUNT bytes from the lines handed over; an empty array
    // at the end of input, which it leaves queued for the reads after.
    function take(count) {
      var head = state.queued[0];
      if (head === null) return new Uint8Array(0);
      var part = head.subarray(0, count);
      if (part.length === head.length) state.queued.shift();
      else state.queued[0] = head.subarray(count);
      return part;
    }

    function handOver(bytes) {
      state.queued.push(bytes);
      if (state.waiting) {
        var read = state.waiting;
        state.waiting = null;
        body.dataset.state = 'running';
        read.resolve(take(read.count));
      }
    }

    function read(count) {
      if (state.queued.length) return take(count);
      body.dataset.state = 'reading';
      return new Promise(function (resolve) { state.waiting = {count: count, resolve: resolve}; });
    }

    function write(fd, bytes) {
      if (state.ended) return bytes.length;
      // The terminal parses what it is given later: a copy, for the bytes
      // are the module's memory.
      bytes = bytes.slice();
      state.written[fd].push(bytes);
      if (fd === 1) {
        terminal.write(bytes);
      } else {
        // The failure report, in red.
        terminal.write('\x1b[1;31m');
        terminal.write(bytes);
        terminal.write('\x1b[0m');
      }
      return bytes.length;
    }

    state.key = function (data) {
      for (var i = 0; i < data.length && !state.ended; i++) {
        var c = data[i];
        if (c === '\r' || c === '\n') {
          // A pasted block's CR LF is one line break.
          if (c === '\n' && data[i - 1] === '\r') continue;
          terminal.write('\r\n');
          handOver(encoder.encode(state.line + '\n'));
          state.line = '';
        } else if (c === '\x7f' || c === '\b') {
          if (state.line) {
            var chars = Array.from(state.line);
            chars.pop();
            state.line = chars.join('');
            terminal.write('\b \b');
          }
        } else if (c === '\x04') {
          if (state.line) {
            handOver(encoder.encode(state.line));
            state.line = '';
          } else {
            handOver(null);
          }
        } else if (c === '\x15') {
          // Ctrl+U takes back the whole line.
          terminal.write('\b \b'.repeat(Array.from(state.line).length));
          state.line = '';
        } else if (c === '\x03') {
          terminal.write('^C\r\n');
          finish(INTERRUPTED);
        } else if (c === '\x1b') {
          // A key's escape sequence (arrows and the like): not part of a line.
          var sequence = /^\x1b(\[[0-9;?]*[ -\/]*[@-~]|O.|.)?/.exec(data.slice(i));
          i += sequence[0].length - 1;
        } else if (c >= ' ' || c === '\t') {
          state.line += c;
          terminal.write(c);
        }
      }
    };

    function finish(status) {
      if (state.ended) return;
      state.ended = true;
      if (state.waiting) state.waiting = null;
      var said = status === INTERRUPTED ? 'The quiz was interrupted (exit status ' + status + ').'
        : status === 0 ? 'The quiz has ended (exit status 0).'
        : 'The quiz ended with a failure (exit status ' + status + ').';
      terminal.write('\r\n\x1b[7m ' + said + ' Press Enter to start again. \x1b[0m\r\n');
      endingText.textContent = said + ' ';
      ending.hidden = false;
      // The word of the end takes room from the terminal.
      fit();
      document.title = TITLE + ': ended, exit status ' + status;
      body.dataset.status = String(status);
      body.dataset.state = 'ended';
      terminal.focus();
    }

    compiled.then(function (module) {
      return PROGQUIZHOST.run({module: module, args: ['progquiz'], read: read, write: write});
    }).then(finish, function (trap) {
      write(2, encoder.encode(String(trap && trap.message || trap) + '\n'));
      finish(134);
    });
  }

  function restart() {
    if (run) run.ended = true;
    start();
    terminal.focus();
  }

  terminal.onData(function (data) {
    if (run && !run.ended) return run.key(data);
    if (data.indexOf('\r') >= 0) restart();
  });
  again.addEventListener('click', restart);

  fit();
  start();
  terminal.focus();
})();
