// Headless Chromium driven through its DevTools protocol on a pipe
// (--remote-debugging-pipe: the browser reads commands on descriptor 3 and
// writes answers and events on descriptor 4, each a JSON text ended by NUL),
// so the test needs no port for the browser and no package beyond node.
import { spawn } from 'node:child_process';

export class Browser {
  // Starts the browser with a profile in `profileDir`.
  static launch(binary, profileDir) {
    const args = [
      '--headless', '--remote-debugging-pipe', `--user-data-dir=${profileDir}`,
      '--no-first-run', '--no-default-browser-check', '--disable-gpu', '--disable-extensions',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--mute-audio', '--hide-scrollbars', '--force-device-scale-factor=1',
      '--window-size=1000,720', 'about:blank',
    ];
    // The sandbox refuses to start as root (as CI runs) and in containers
    // without user namespaces; this browser only loads the test's own page.
    args.unshift('--no-sandbox');
    const child = spawn(binary, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    return new Browser(child);
  }

  constructor(child) {
    this.child = child;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    this.exited = new Promise((resolve) => child.once('exit', resolve));
    child.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-4000); });
    let buffered = '';
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        this.dispatch(JSON.parse(buffered.slice(0, end)));
        buffered = buffered.slice(end + 1);
      }
    });
    child.once('exit', () => {
      for (const { reject } of this.pending.values()) reject(new Error(`the browser ended\n${this.stderr}`));
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiting) return;
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const l of [...this.listeners]) l(message);
  }

  // One command, in the page's session when `sessionId` is given.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // The next event named `method` (in `sessionId`) that `ok` accepts.
  event(method, sessionId, ok = () => true) {
    return new Promise((resolve) => {
      const l = (m) => {
        if (m.method === method && m.sessionId === sessionId && ok(m.params)) {
          this.listeners.splice(this.listeners.indexOf(l), 1);
          resolve(m.params);
        }
      };
      this.listeners.push(l);
    });
  }

  // A new tab, attached; its console errors and exceptions go to `log`.
  async newPage(log) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    this.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.exceptionThrown') log(`page exception: ${JSON.stringify(m.params.exceptionDetails)}`);
      if (m.method === 'Runtime.consoleAPICalled' && m.params.type === 'error')
        log(`page console: ${m.params.args.map((a) => a.value ?? a.description).join(' ')}`);
    });
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    // A headless tab has no window focus of its own; without it the widget
    // would see no key events.
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    return page;
  }

  async close() {
    if (this.child.exitCode !== null || this.child.signalCode !== null) return;
    await Promise.race([this.send('Browser.close').catch(() => {}), new Promise((r) => setTimeout(r, 3000))]);
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    await this.exited;
  }
}

// The key events a person's keyboard makes, by the DOM's key names.
const namedKeys = {
  Enter: { code: 'Enter', keyCode: 13, text: '\r' },
  Backspace: { code: 'Backspace', keyCode: 8 },
  Escape: { code: 'Escape', keyCode: 27 },
  ArrowUp: { code: 'ArrowUp', keyCode: 38 },
  ArrowDown: { code: 'ArrowDown', keyCode: 40 },
  ArrowLeft: { code: 'ArrowLeft', keyCode: 37 },
  ArrowRight: { code: 'ArrowRight', keyCode: 39 },
};

function keyEvent(key) {
  if (namedKeys[key]) return { key, ...namedKeys[key] };
  if (key.length !== 1) throw new Error(`no key event for ${key}`);
  const upper = key.toUpperCase();
  let code = 'Space';
  if (/[A-Z]/.test(upper)) code = `Key${upper}`;
  else if (/[0-9]/.test(key)) code = `Digit${key}`;
  return { key, code, keyCode: upper.charCodeAt(0), text: key };
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async navigate(url) {
    const loaded = this.browser.event('Page.loadEventFired', this.sessionId);
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText) throw new Error(`${url}: ${errorText}`);
    await loaded;
  }

  // The value of an expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(r.exceptionDetails)}`);
    return r.result.value;
  }

  // One key pressed and let go, as the keyboard sends it.
  async press(key) {
    const e = keyEvent(key);
    const down = {
      type: e.text ? 'keyDown' : 'rawKeyDown', key: e.key, code: e.code,
      windowsVirtualKeyCode: e.keyCode, nativeVirtualKeyCode: e.keyCode,
    };
    if (e.text) Object.assign(down, { text: e.text, unmodifiedText: e.text });
    await this.send('Input.dispatchKeyEvent', down);
    await this.send('Input.dispatchKeyEvent', {
      type: 'keyUp', key: e.key, code: e.code, windowsVirtualKeyCode: e.keyCode, nativeVirtualKeyCode: e.keyCode,
    });
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  close() { return this.browser.send('Target.closeTarget', { targetId: this.targetId }); }
}
