// The page side of the shell, injected at document start into the top frame
// of the app's own pages. The native side writes the window's label (as a
// JSON string) into every placeholder named like the constant below.
(() => {
  'use strict';
  if (window.top !== window || location.origin !== 'tessaloom://localhost') return;

  const base = 'tessaloom://localhost/__ipc/';
  // Every call to the native side carries this header: no form or navigation
  // can send it, and another origin would need a preflight for it, which the
  // native side never grants. A request without it runs nothing.
  const mark = { 'X-Tessaloom-Bridge': '1' };
  const post = (name, headers, body) =>
    fetch(base + name, { method: 'POST', headers: { ...mark, ...headers }, body });
  const label = __TESSALOOM_LABEL__;
  const channels = new Map();
  const listeners = new Map();  // event name -> Map(id -> handler)
  let nextId = 1;

  // Messages from the native side are numbered per window. They are handled
  // one after another (a bytes message waits for its fetch), and a command's
  // answer names the last message sent before it, so the call resolves only
  // after that message has been handled.
  let handled = 0;
  let chain = Promise.resolve();
  const waiters = [];

  function wake() {
    for (let i = waiters.length - 1; i >= 0; i--) {
      if (waiters[i].seq <= handled) {
        waiters[i].resolve();
        waiters.splice(i, 1);
      }
    }
  }

  function seen(seq) {
    if (seq <= handled) return Promise.resolve();
    return new Promise((resolve) => waiters.push({ seq, resolve }));
  }

  async function fetchParked(slot) {
    const res = await post('__channel_data', { 'X-Tessaloom-Slot': String(slot) });
    return new Uint8Array(await res.arrayBuffer());
  }

  async function handle(message) {
    if (message.kind === 'event') {
      const handlers = listeners.get(message.event);
      if (!handlers) return;
      for (const handler of [...handlers.values()]) {
        try {
          handler({ event: message.event, payload: message.payload });
        } catch (e) {
          console.error(e);
        }
      }
    } else if (message.kind === 'channel' || message.kind === 'channel-bytes') {
      const data = message.kind === 'channel' ? message.data : await fetchParked(message.slot);
      const channel = channels.get(message.id);
      if (channel && channel.onmessage) {
        try {
          channel.onmessage(data);
        } catch (e) {
          console.error(e);
        }
      }
    }
  }

  function deliver(seq, message) {
    chain = chain
      .then(() => handle(message))
      .catch((e) => console.error(e))
      .then(() => {
        handled = Math.max(handled, seq);
        wake();
      });
  }

  // Channels that the arguments being serialised refer to.
  let collecting = null;

  class Channel {
    constructor(onmessage) {
      this.id = nextId++;
      this.onmessage = onmessage || null;
      this.onend = null;
      channels.set(this.id, this);
    }
    toJSON() {
      if (collecting) collecting.push(this);
      return '__channel__:' + this.id;
    }
  }

  async function invoke(cmd, args) {
    const headers = {};
    let body;
    const used = [];
    if (args instanceof Uint8Array || args instanceof ArrayBuffer) {
      headers['Content-Type'] = 'application/octet-stream';
      body = args;
    } else {
      headers['Content-Type'] = 'application/json';
      collecting = used;
      try {
        body = JSON.stringify(args === undefined ? {} : args);
      } finally {
        collecting = null;
      }
    }
    let res;
    try {
      res = await post(encodeURIComponent(cmd), headers, body);
    } catch (e) {
      for (const channel of used) channels.delete(channel.id);
      throw String(e);
    }
    const seq = Number(res.headers.get('X-Tessaloom-Seq') || '0');
    const type = res.headers.get('Content-Type') || '';
    const value = type.startsWith('application/json') ? await res.json() : new Uint8Array(await res.arrayBuffer());
    await seen(seq);
    // Every message of the call's channels came before the answer: end them.
    for (const channel of used) {
      channels.delete(channel.id);
      if (channel.onend) {
        try {
          channel.onend();
        } catch (e) {
          console.error(e);
        }
      }
    }
    if (res.status !== 200) throw value;
    return value;
  }

  async function listen(event, handler) {
    const id = nextId++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    try {
      await invoke('plugin:event|listen', { event, handler: id });
    } catch (e) {
      listeners.get(event).delete(id);
      throw e;
    }
    return async () => {
      const handlers = listeners.get(event);
      if (handlers) handlers.delete(id);
      await invoke('plugin:event|unlisten', { event, eventId: id });
    };
  }

  // Outside links: a plain click on a link that opens a new tab, or any
  // Ctrl/Shift click, goes to the system's default handler instead.
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.altKey || e.metaKey) return;
    const anchor = e.composedPath().find((el) => el instanceof HTMLAnchorElement);
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    e.preventDefault();
    post('__open_link', {}, url.href).catch(() => {});
  });

  // Key marks (shell_key_marks.cpp): a key of the shell's own, queued behind
  // the keys the window was handed, so a page that has taken it has taken
  // them all. Ctrl, Alt and Meta with a character of a private-use plane, its
  // place there the mark's number. Heard first, at the window, and kept from
  // the page's own code.
  const markFirst = 0xf0000;
  const markSpan = 0xfffd;
  let lastMark = 0;
  const markWaiters = [];

  function markOf(e) {
    if (!e.ctrlKey || !e.altKey || !e.metaKey || e.shiftKey) return 0;
    const point = e.key.codePointAt(0);
    if (e.key.length !== 2 || point < markFirst || point >= markFirst + markSpan) return 0;
    return point - markFirst + 1;
  }

  // Whether mark `mark` is taken: it or one queued after it came. Numbers
  // wrap; a page is never more than half the span behind.
  const markTaken = (mark) => lastMark !== 0 && (lastMark - mark + markSpan) % markSpan < markSpan / 2;

  window.addEventListener(
    'keydown',
    (e) => {
      const mark = markOf(e);
      if (!mark) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      lastMark = mark;
      for (let i = markWaiters.length - 1; i >= 0; i--) {
        if (markTaken(markWaiters[i].mark)) markWaiters.splice(i, 1)[0].resolve();
      }
    },
    true,
  );

  function keyMarkTaken(mark) {
    if (markTaken(mark)) return Promise.resolve();
    return new Promise((resolve) => markWaiters.push({ mark, resolve }));
  }

  // Queues a mark now; answers its number.
  const queueKeyMark = () => invoke('__key_mark', {});

  // alert shows a native box without waiting; confirm answers a promise.
  window.alert = (message) => {
    post('__alert', {}, String(message === undefined ? '' : message)).catch(() => {});
  };
  window.confirm = (message) =>
    post('__confirm', {}, String(message === undefined ? '' : message))
      .then((res) => res.json())
      .catch(() => false);

  Object.defineProperty(window, '__TESSALOOM__', {
    value: Object.freeze({ label, invoke, listen, Channel, deliver, queueKeyMark, keyMarkTaken }),
    enumerable: false,
    configurable: false,
    writable: false,
  });

  // Tells the native side this document can take messages now.
  post('__ready', {}).catch(() => {});
})();
