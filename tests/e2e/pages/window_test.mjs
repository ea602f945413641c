// The interface inside the program's own window: the real program on a virtual X display, its web engine
// reached through its debugging port. The main page must load without a console error, and a real click
// of the pointer on a station must select it. Exit code 77 means skipped (no Xvfb or xdotool).
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { createRequire } from 'node:module';
import path from 'node:path';

const skip = (why) => { console.log('SKIPPED: ' + why); process.exit(77); };
const which = (tool) => { try { return execFileSync('sh', ['-c', 'command -v ' + tool]).toString().trim(); } catch (e) { return ''; } };
const xvfb = which('Xvfb');
const xdotool = which('xdotool');
if (!xvfb || !xdotool) skip('needs Xvfb and xdotool');
// The debugging protocol runs over a WebSocket: node's own where it has one, else the client that the
// Playwright library carries.
let Socket = globalThis.WebSocket;
if (typeof Socket !== 'function') {
  const bundle = path.join(process.env.ZTV_MODULES || '', 'playwright-core', 'lib', 'utilsBundle.js');
  try { Socket = createRequire(import.meta.url)(bundle).ws; } catch (e) { skip('no WebSocket client (node without one and no playwright-core)'); }
}

const slowness = Number(process.env.ZTV_SLOWNESS || 1);
setTimeout(() => { console.log('FAIL the test ran out of time'); finish(1); }, 240000 * slowness).unref();
const workRoot = process.env.ZTV_WORK || process.env.TMPDIR || '/tmp';
fs.mkdirSync(workRoot, { recursive: true });
const work = fs.mkdtempSync(path.join(workRoot, 'window-'));
const freePort = () => new Promise((resolve) => { const s = net.createServer(); s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); }); });
const port = await freePort();
const debugPort = await freePort();
const base = `http://127.0.0.1:${port}`;

// The X server chooses a free display and names it on the descriptor given.
const display = spawn(xvfb, ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
const displayName = await new Promise((resolve) => {
  let text = '';
  display.stdio[3].on('data', (d) => { text += d; if (text.includes('\n')) resolve(':' + text.trim()); });
  setTimeout(() => resolve(null), 10000);
});
if (!displayName) { display.kill(); skip('Xvfb did not start'); }

// The sound goes nowhere, whatever the machine has: the default device and a second one for the settings
// page to offer are ALSA's null device.
fs.writeFileSync(path.join(work, '.asoundrc'), 'pcm.!default { type null }\n' +
  'pcm.deskphones { type null hint { show on description "USB Desk Headphones" } }\n');
const env = { ...process.env, HOME: work, TMPDIR: work, DISPLAY: displayName, QTWEBENGINE_DISABLE_SANDBOX: '1',
  QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}` };
delete env.WAYLAND_DISPLAY;
if (slowness > 1) env.ASAN_OPTIONS = env.ASAN_OPTIONS || 'detect_leaks=0:new_delete_type_mismatch=0';
const child = spawn(process.env.ZTV_PROGRAM, ['-hp', String(port)], { env, stdio: ['ignore', 'pipe', 'pipe'] });
let output = '';
child.stdout.on('data', (d) => { output += d; });
child.stderr.on('data', (d) => { output += d; });

let failures = 0;
let socket = null;
async function finish(code) {
  try { if (socket) socket.close(); } catch (e) {}
  if (child.exitCode === null) child.kill('SIGTERM');
  display.kill();
  process.exit(code);
}
const started = Date.now();
function check(ok, what) {
  if (ok) { console.log('ok   ' + what + ' (' + Math.round((Date.now() - started) / 1000) + ' s)'); return; }
  failures++;
  console.log('FAIL ' + what);
}
async function until(what, fn, ms = 30000) {
  const end = Date.now() + ms * slowness;
  while (Date.now() < end) {
    try { const v = await fn(); if (v) return v; } catch (e) {}
    await new Promise((r) => setTimeout(r, 250));
  }
  check(false, what + ' (waited ' + ms * slowness + ' ms)');
  return null;
}
function getText(url) {
  return new Promise((resolve, reject) => {
    http.get(url, { insecureHTTPParser: true, agent: false }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve(body));
    }).on('error', reject);
  });
}
const json = async (query) => JSON.parse(await getText(`${base}/ajax?${query}`));

// A minimal client of the engine's debugging protocol: commands with ids, events to a listener.
const problems = [];
let nextId = 1;
const pending = new Map();
function send(method, params = {}) {
  const id = nextId++;
  socket.send(JSON.stringify({ id, method, params }));
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}
async function evaluate(expression) {
  const answer = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (answer.exceptionDetails) throw new Error(answer.exceptionDetails.text);
  return answer.result.value;
}
// Expressions run in the window's top page; the interface lives in its frame.
const inFrame = (body) => `(() => { const d = window.frames.ztvContentFrame && window.frames.ztvContentFrame.document; if (!d) return null; ${body} })()`;

try {
  // First start: the window asks whether to scan; Return takes the default answer, yes.
  const asked = await until('the scan question shows', () => {
    try { return execFileSync(xdotool, ['search', '--onlyvisible', '--name', 'Scan needed'], { env }).toString().trim(); } catch (e) { return ''; }
  }, 60000);
  if (asked) {
    try { execFileSync(xdotool, ['windowfocus', '--sync', asked.split('\n')[0], 'key', 'Return'], { env, stdio: 'ignore' }); } catch (e) {}
  }
  const target = await until('the window shows the interface', async () => {
    const list = JSON.parse(await getText(`http://127.0.0.1:${debugPort}/json/list`));
    return list.find((t) => t.type === 'page' && t.url.startsWith(base));
  }, 60000);
  if (!target) { console.log(output.slice(-3000)); await finish(1); }
  socket = new Socket(target.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = reject; });
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    if (message.id && pending.has(message.id)) { pending.get(message.id).resolve(message.result || {}); pending.delete(message.id); return; }
    if (message.method === 'Runtime.exceptionThrown') problems.push('page error: ' + message.params.exceptionDetails.exception?.description);
    if (message.method === 'Runtime.consoleAPICalled' && message.params.type === 'error') problems.push('console: ' + JSON.stringify(message.params.args.map((a) => a.value)));
    if (message.method === 'Log.entryAdded' && message.params.entry.level === 'error') problems.push('log: ' + message.params.entry.text + ' ' + message.params.entry.url);
  };
  await send('Runtime.enable');
  await send('Log.enable');

  // The window's pixels: it must be mapped and have the size the interface is made for. The scan's
  // progress window may show first; the main window is the largest of the program's windows.
  const mainWindow = () => {
    let best = null;
    for (const id of execFileSync(xdotool, ['search', '--onlyvisible', '--pid', String(child.pid)], { env }).toString().trim().split('\n')) {
      const size = /Geometry: (\d+)x(\d+)/.exec(execFileSync(xdotool, ['getwindowgeometry', id], { env }).toString());
      if (size && (!best || size[1] * size[2] > best.area)) best = { id, area: size[1] * size[2], text: size[0] };
    }
    return best;
  };
  const found = await until('the main window shows', () => { try { const w = mainWindow(); return w && w.area >= 860 * 720 ? w : null; } catch (e) { return null; } }, 60000);
  const win = found ? found.id : '';
  check(found && found.text === 'Geometry: 860x720', 'the window is 860 x 720 (' + (found ? found.text : 'none') + ')');

  const clickOn = async (selector) => {
    // The point in the window: the frame's place in the top page plus the element's place in the frame.
    // An element below the fold is first scrolled to the middle of the page's own scrolling area.
    const spot = await evaluate(inFrame(`const e = d.querySelector(${JSON.stringify(selector)}); if (!e) return null;
      const main = d.getElementById('ztv-main'); let r = e.getBoundingClientRect();
      if (main && main.contains(e) && (r.top < main.getBoundingClientRect().top || r.bottom > main.getBoundingClientRect().bottom)) {
        main.scrollTop += r.top - main.getBoundingClientRect().top - main.clientHeight / 2; r = e.getBoundingClientRect(); }
      const f = document.getElementById('ztvContentFrame').getBoundingClientRect();
      return { x: (f.left + r.left + r.width / 2) * devicePixelRatio, y: (f.top + r.top + r.height / 2) * devicePixelRatio };`));
    if (!spot) return false;
    execFileSync(xdotool, ['mousemove', '--window', win, String(Math.round(spot.x)), String(Math.round(spot.y)), 'click', '1'], { env });
    return true;
  };
  // The main page loads in the window and lists the demo services.
  await until('the window lists the demo services', () => evaluate(inFrame(`return d.querySelectorAll('.svc').length >= 5;`)), 120000);
  check(await evaluate(inFrame(`return d.body.getAttribute('data-page');`)) === 'selection', 'the window opens on the list');

  // The usage-statistics question of a first start, answered with the pointer like a listener would, once
  // the scan's progress window, which holds the input while it runs, has gone.
  await until('the scan ends', () => {
    try { return execFileSync(xdotool, ['search', '--onlyvisible', '--pid', String(child.pid)], { env }).toString().trim().split('\n').length === 1; } catch (e) { return false; }
  }, 120000);
  await until('the usage-statistics question shows in the window', () => evaluate(inFrame(`return !!d.querySelector('#ztv-homecall');`)), 60000);
  // A dialog that is still sliding in may not take the click yet: click again until it is answered.
  await until('the answer is kept', async () => {
    await clickOn('#ztv-homecall .btn.primary');
    await new Promise((r) => setTimeout(r, 750));
    return (await json('getServerInfo')).homecallConfirmed === true;
  }, 15000);

  // A click of the pointer on a station plays it.
  const station = (await json('getServiceList')).services.find((s) => s.label === 'Tidewater Pop');
  await evaluate(inFrame(`const box = [...d.querySelectorAll('.svc')].find((b) => b.querySelector('.name').textContent === 'Tidewater Pop');
    box.querySelector('.name button').id = 'window-test-station'; return true;`));
  check(await clickOn('#window-test-station'), 'the station is on the page');
  await until('the program plays the clicked station', async () => (await json('getServerInfo')).selectedSID === station.ID, 15000);
  await until('its box shows it selected', () => evaluate(inFrame(`return d.getElementById('window-test-station').closest('.svc').classList.contains('selected');`)), 10000);
  // The window's own engine computes the same accessible names: the news button is named by its text and
  // described by its tooltip, not named by the tooltip.
  const { frameTree } = await send('Page.getFrameTree');
  const contentFrame = (t) => (t.frame.name === 'ztvContentFrame' ? t.frame.id : (t.childFrames || []).map(contentFrame).find(Boolean));
  await send('Accessibility.enable');
  const { nodes } = await send('Accessibility.getFullAXTree', { frameId: contentFrame(frameTree) });
  const newsSub = (await json('getServiceList')).services.find((s) => s.label === 'Upland News')?.SUB?.find((x) => x.shortname === 'journaline');
  const newsButton = (nodes || []).find((n) => !n.ignored && n.role?.value === 'button' && n.name?.value === newsSub?.name);
  check(newsButton && ['Open Journaline', 'Waiting for valid data'].includes(newsButton.description?.value),
    `the news button is named "${newsSub?.name}" and described by its tooltip (${JSON.stringify(newsButton?.description)})`);
  // A news service opens in the window too: its menu arrives and its header shows previous, up and next
  // once an item is open.
  await evaluate(inFrame(`const box = [...d.querySelectorAll('.svc')].find((b) => b.querySelector('.name').textContent === 'Upland News');
    box.querySelector('.sub').id = 'window-test-news'; return true;`));
  check(await clickOn('#window-test-news'), 'the news service is on the page');
  const menuTitle = await until('the news menu shows in the window', () => evaluate(inFrame(`const t = d.querySelector('.nj_title'); return t && t.textContent.trim() === 'Upland News' ? t.textContent : null;`)), 90000);
  if (menuTitle) {
    const opened = await until('an item opens with a click', async () => {
      await clickOn('.nj_body_menu_item_label');
      await new Promise((r) => setTimeout(r, 750));
      return evaluate(inFrame(`return d.querySelectorAll('.jnav a').length === 3 && d.querySelector('.nj_navibar a') !== null;`));
    }, 20000);
    check(opened, 'the news menu and an item open in the window, with previous, up and next in the header');
  }
  // The settings page offers the system's default sound device first, chosen while it is in use, and a
  // device chosen there can be left again for the default.
  await evaluate(`window.frames.ztvContentFrame.location.href = '/?settings'; true`);
  const options = () => evaluate(inFrame(`const s = d.getElementById('device');
    return s && s.options.length ? [...s.options].map((o) => [o.value, o.selected, o.textContent]) : null;`));
  const listed = await until('the settings page lists the sound devices', options, 20000);
  check(listed && listed[0][0] === '-1' && listed[0][1] && listed[0][2] === 'Default device' && listed.slice(1).every((o) => !o[1]),
    'the default device heads the list, chosen: ' + JSON.stringify(listed));
  const choose = (value) => evaluate(inFrame(`const s = d.getElementById('device'); s.value = ${JSON.stringify(value)};
    s.dispatchEvent(new Event('change')); return true;`));
  const chosen = async () => (await json('getSettingsUpdate')).devices.find((x) => x.selected)?.deviceID;
  const other = listed ? listed.find((o) => o[2] === 'USB Desk Headphones') : null;
  check(other, 'the page lists the other sound device');
  if (other) {
    await choose(other[0]);
    const away = await until('the other device is chosen', async () => (await chosen()) === Number(other[0]), 10000);
    await choose('-1');
    const back = await until('the default is chosen again', async () => (await chosen()) === -1, 10000);
    const shown = await until('the page shows the default chosen', async () => { const o = await options(); return o && o[0][0] === '-1' && o[0][1]; }, 10000);
    check(away && back && shown, 'the page goes from the default device to another and back');
  }
  if (process.env.ZTV_SHOTS) {
    try { execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'x11grab', '-video_size', '1280x1024', '-i', displayName, '-frames:v', '1', path.join(process.env.ZTV_SHOTS, 'window.png')]); } catch (e) {}
  }

  check(problems.length === 0, 'no console error in the window:\n  ' + problems.join('\n  '));
  const bye = await json('shutDownApplication');
  check(bye.success === true, 'the program is asked to end');
  const code = await new Promise((resolve) => { if (child.exitCode !== null) resolve(child.exitCode); child.on('exit', resolve); setTimeout(() => resolve(-1), 20000 * slowness); });
  check(code === 0, 'the program ends cleanly (exit ' + code + ')');
} catch (e) {
  failures++;
  console.log('FAIL ' + (e && e.stack ? e.stack : e));
}
if (failures) console.log(output.slice(-3000));
await finish(failures ? 1 : 0);
