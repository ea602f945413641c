// The interface of the real program on the demo ensembles, in Debian's Chromium: play, label and slide,
// favourite and order, record, schedule, settings, language, site and rescan, without a console error.
// Exit code 77 means skipped (no browser, no Playwright library).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';

const skip = (why) => { console.log('SKIPPED: ' + why); process.exit(77); };
const program = process.env.ZTV_PROGRAM;
const chromiumPath = process.env.ZTV_CHROMIUM;
const modules = process.env.ZTV_MODULES || '';
if (!chromiumPath || !fs.existsSync(chromiumPath)) skip('Chromium is not installed');
const entry = path.join(modules, 'playwright-core', 'index.mjs');
if (!fs.existsSync(entry)) skip('the npm package playwright-core is not installed (npm install failed or no network)');
const { chromium } = await import(entry);

// Under the sanitizers the program is slower; every wait grows by this factor.
const slowness = Number(process.env.ZTV_SLOWNESS || 1);
const kDeadlineMs = 270000 * slowness;
setTimeout(() => { console.error('FAILED: the test ran out of time'); finish(1); }, kDeadlineMs).unref();

const workRoot = process.env.ZTV_WORK || process.env.TMPDIR || '/tmp';
fs.mkdirSync(workRoot, { recursive: true });
const work = fs.mkdtempSync(path.join(workRoot, 'run-'));
const port = await new Promise((resolve) => { const s = net.createServer(); s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); }); });
const base = `http://127.0.0.1:${port}`;
const env = { ...process.env, HOME: work, TMPDIR: work, QTWEBENGINE_DISABLE_SANDBOX: '1' };
if (slowness > 1) {
  // The web engine, a library built without the sanitizers, keeps some memory to the end.
  fs.writeFileSync(path.join(work, 'lsan.supp'), 'leak:libQt6WebEngineCore\n');
  env.LSAN_OPTIONS = env.LSAN_OPTIONS || 'suppressions=' + path.join(work, 'lsan.supp');
  env.ASAN_OPTIONS = env.ASAN_OPTIONS || 'new_delete_type_mismatch=0';
}
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;
let output = '';
function startProgram(options = []) {
  const started = spawn(program, ['-hp', String(port), ...options], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  started.stdout.on('data', (d) => { output += d; });
  started.stderr.on('data', (d) => { output += d; });
  return started;
}
let child = startProgram();
const exited = (proc) => new Promise((resolve) => {
  if (proc.exitCode !== null) resolve(proc.exitCode);
  proc.on('exit', resolve);
  setTimeout(() => resolve(-1), 20000);
});

let browser = null;
let page = null;
let failures = 0;
const problems = [];
async function finish(code) {
  try { if (browser) await browser.close(); } catch (e) {}
  if (child.exitCode === null) child.kill('SIGTERM');
  process.exit(code);
}
const started = Date.now();
function check(ok, what) {
  if (ok) { console.log('ok   ' + what + ' (' + Math.round((Date.now() - started) / 1000) + ' s)'); return; }
  failures++;
  console.log('FAIL ' + what);
}
async function until(what, fn, ms = 30000, optional = false) {
  ms *= slowness;
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    try { last = await fn(); if (last) return last; } catch (e) { last = null; }
    await new Promise((r) => setTimeout(r, 250));
  }
  if (!optional) check(false, what + ' (waited ' + ms + ' ms)');
  return null;
}
// The program ends its header lines with a bare line feed, which only the lenient parser accepts.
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

// The two news services of the demo ensemble 11D and their objects, as broadcast.
const ensemble = JSON.parse(fs.readFileSync(new URL('../../data/ensembles/11D.json', import.meta.url)));
const newsServices = ensemble.services.filter((s) => s.components.some((c) => c.application === 'journaline')).map((s) => {
  const objects = new Map(s.components.find((c) => c.application === 'journaline').objects.map((o) => [o.id, o]));
  return { label: s.label, sid: s.sid, objects };
});
const escapeText = (t) => t.replace(/&/g, '&#38;').replace(/</g, '&#60;').replace(/>/g, '&#62;');
const squeeze = (t) => t.replace(/\s+/g, ' ').trim();
// Every ensemble of the demo folder, also one added later: its services' labels as broadcast.
const ensembleFolder = new URL('../../data/ensembles/', import.meta.url);
const broadcastLabels = fs.readdirSync(ensembleFolder).filter((f) => f.endsWith('.json'))
  .flatMap((f) => JSON.parse(fs.readFileSync(new URL(f, ensembleFolder))).services.map((x) => x.label));

// The accessible names and descriptions that Chromium itself computes for the content frame.
async function accessibility() {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { frameTree } = await cdp.send('Page.getFrameTree');
    const find = (t) => (t.frame.name === 'ztvContentFrame' ? t.frame.id : (t.childFrames || []).map(find).find(Boolean));
    await cdp.send('Accessibility.enable');
    const { nodes } = await cdp.send('Accessibility.getFullAXTree', { frameId: find(frameTree) });
    return nodes.filter((n) => !n.ignored).map((n) => ({ role: n.role?.value, name: n.name?.value || '', description: n.description?.value || '' }));
  } finally {
    await cdp.detach();
  }
}
const named = (nodes, role, name) => nodes.find((n) => n.role === role && n.name === name);

// A scheduled recording whose description holds quotes, markup and an entity: its notices and the list keep
// every character, decoded once. Returns the texts of the notices of adding and removing it.
const kDescription = 'Die "Nacht" & <Tag> &lt;x&gt;';
async function scheduleAndRemove(row) {
  const frame = () => page.frame({ name: 'ztvContentFrame' });
  const start = Math.floor(Date.now() / 1000) + 7200;
  const description = await frame().evaluate((t) => ztv.encodeText(t), kDescription);
  const query = `schedule=${row.ID}&eID=${row.ensembleId}&sID=${row.serviceId}&start=${start}&duration=60&description=${description}`;
  const toast = (words) => until(`the notice "${words}" shows`, async () => {
    const texts = await frame().$$eval('.toast', (t) => t.map((x) => x.textContent));
    return texts.find((t) => t.includes(kDescription));
  }, 15000);
  // Each notice is read, then cleared, so that a reloaded page does not show it again.
  const clear = async () => {
    for (const n of (await json('getServerInfo')).notify) if (n.message.includes('Nacht')) await json('clearNotify=' + n.ID);
    await frame().evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
  };
  await json(query + '&add=1');
  const added = await toast('added');
  const stored = (await json('getSchedulerInfo')).scheduleItems.find((x) => x.timestamp === start);
  await clear();
  await json(query);
  const removed = await toast('removed');
  await clear();
  await until('the entry is gone', async () => (await json('getSchedulerInfo')).scheduleItems.every((x) => x.timestamp !== start), 10000);
  return { added, removed, stored: stored && stored.description };
}

// Opens a news service from the list and walks its menus depth first. Each object page must show the
// object as broadcast, the titles of the menus above it in the history bar, and the common frame.
async function readNews(news) {
  const objects = news.objects;
  const frame = () => page.frame({ name: 'ztvContentFrame' });
  const title = async () => { try { return await frame().$eval('.nj_title, .nj_title_only', (h) => h.textContent.trim()); } catch (e) { return null; } };
  await frame().goto(base + '/?selection');
  await until('the list is back', async () => (await frame().$$('.svc')).length >= 5);
  await frame().locator('.svc', { hasText: news.label }).first().locator('.sub').first().click();
  await until(`the page of ${news.label} opens`, async () => /\/journaline-\d+\/$/.test(frame().url()));
  const newsRoot = new URL(frame().url()).pathname;
  await until(`the main menu of ${news.label} arrives`, async () => (await title()) === objects.get(0).title, 90000);
  let complete = true;
  const shown = new Set();
  async function visit(id, trail) {
    const object = objects.get(id);
    if (!await until(`${news.label} shows "${object.title}"`, async () => (await title()) === object.title, 20000)) { complete = false; return; }
    shown.add(id);
    const f = frame();
    const history = await f.$$eval('.nj_navibar a', (a) => a.map((x) => x.textContent.trim()));
    const header = await f.$eval('#ztv-title', (t) => t.textContent.trim());
    const footer = await f.$eval('.jfooter img', (i) => i.complete && i.naturalWidth === 140);
    let body = true;
    if (object.type === 'article') body = squeeze(await f.$eval('#ruz_text_body', (b) => b.innerText)) === squeeze(object.text);
    if (object.type === 'list') body = JSON.stringify(await f.$$eval('.nj_body_list tr', (r) => r.map((x) => [...x.cells].map((c) => c.textContent.trim())))) === JSON.stringify(object.rows);
    if (object.type === 'menu') body = JSON.stringify(await f.$$eval('.nj_body_menu_item_label', (l) => l.map((x) => x.textContent.trim()))) === JSON.stringify(object.links.map((l) => l.text));
    if (JSON.stringify(history) !== JSON.stringify(trail) || header !== object.title || !footer || !body) {
      complete = false;
      console.log(`FAIL ${news.label} object ${id}: history ${JSON.stringify(history)}, header "${header}", footer ${footer}, content ${body}`);
    }
    if (object.type !== 'menu') return;
    for (const link of object.links) {
      await frame().locator('.nj_body_menu_item_label', { hasText: link.text }).first().click();
      await visit(link.id, [...trail, object.title]);
      // Back up through the history bar: its last entry is this menu.
      if (trail.length + 1 === (await frame().$$('.nj_navibar a')).length) await frame().locator('.nj_navibar a').last().click();
      if (!await until(`back to "${object.title}"`, async () => (await title()) === object.title, 20000)) { complete = false; return; }
    }
  }
  await visit(0, []);
  check(complete && shown.size === objects.size, `${news.label} shows all ${objects.size} objects with their history`);

  // Previous, up and next in the header move through the menu the page was opened from, with wrap-around.
  const root = objects.get(0);
  const names = root.links.map((l) => objects.get(l.id).title);
  await frame().locator('.nj_body_menu_item_label', { hasText: root.links[0].text }).first().click();
  await until('the first item opens', async () => (await title()) === names[0]);
  const steps = [['next', names[1 % names.length]], ['prev', names[0]], ['prev', names[names.length - 1]], ['up', root.title]];
  let moved = true;
  for (const [where, expected] of steps) {
    await frame().click(`.jnav a[href$="nav_${where}"]`);
    moved = await until(`${where} shows "${expected}"`, async () => (await title()) === expected, 20000) && moved;
  }
  check(moved, `${news.label}: previous, up and next move through the menu`);

  // A news address with its history, opened on its own (a bookmark, a pasted address, a new tab), shows in
  // the frameset at that address.
  const address = `${newsRoot}${root.links[0].id}.html?hist=0,${root.links[0].id}`;
  await page.goto(base + address);
  const opened = await until(`${address} opens on its own`, async () => frame().url() === base + address && (await title()) === names[0], 20000);
  check(opened && page.url() === base + "/", `${news.label}: a news address with its history opens where it points`);
}

try {
  const up = await until('the program listens', async () => { try { await json('getServerInfo'); return true; } catch (e) { return false; } }, 30000);
  if (!up) { console.log(output); await finish(1); }
  browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox', '--disable-gpu'] });
  const context = await browser.newContext({ viewport: { width: 860, height: 720 } });
  page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text() + ' ' + JSON.stringify(m.location())); });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('dialog', (d) => { problems.push('browser dialog: ' + d.message()); d.dismiss(); });
  await page.goto(base + '/');
  const frame = () => page.frame({ name: 'ztvContentFrame' });

  // First start: the usage-statistics question, then the list as the home screen.
  const question = await until('the usage-statistics question is asked', () => frame().$('#ztv-homecall'));
  if (question) await frame().click('#ztv-homecall .btn.primary');
  check(await until('the question is not asked again', async () => (await json('getServerInfo')).homecallConfirmed === true, 5000), 'the answer is kept');
  await until('the demo services are listed', async () => (await frame().$$('.svc')).length >= 5, 90000);
  const labels = await frame().$$eval('.svc .name', (n) => n.map((x) => x.textContent));
  check(labels.includes('Tidewater Pop'), 'a station of the demo ensembles shows by its label');
  const missing = broadcastLabels.filter((l) => !labels.includes(l));
  check(missing.length === 0, 'every service of the demo ensembles shows by its broadcast label, accented letters included (missing: ' + missing.join(', ') + ')');
  // A button with a text of its own is named by it; its tooltip is its description.
  const newsRow = (await json('getServiceList')).services.find((x) => x.label === 'Upland News');
  const newsSub = newsRow?.SUB?.find((x) => x.shortname === 'journaline');
  const tree = await accessibility();
  const subButton = newsSub && named(tree, 'button', newsSub.name);
  const newsTips = ['Open Journaline', 'Waiting for valid data'];
  check(subButton && newsTips.includes(subButton.description) && newsTips.every((t) => !named(tree, 'button', t)),
    `the news button is named "${newsSub?.name}" and described by its tooltip (${JSON.stringify(subButton)})`);
  // Every audio service of both ensembles sends its programme type, and its box names it.
  const typed = [ensemble, JSON.parse(fs.readFileSync(new URL('../../data/ensembles/5C.json', import.meta.url)))]
    .flatMap((e) => e.services).filter((s) => s.pty !== null).map((s) => s.label);
  const rows = (await json('getServiceList')).services;
  const shown = await Promise.all(typed.map(async (label) => {
    const type = rows.find((r) => r.label === label)?.type;
    const meta = await frame().locator('.svc', { hasText: label }).first().locator('.meta').textContent();
    return !!type && meta.includes(type);
  }));
  check(shown.every((x) => x), 'each station shows its programme type');

  // One click plays a station; its box becomes the selected one, and its label arrives in place.
  const box = (name) => frame().locator('.svc', { hasText: name }).first();
  const scroll = await frame().evaluate(() => document.getElementById('ztv-main').scrollTop);
  await box('Tidewater Pop').locator('.name button').click();
  await until('the station is selected', async () => (await box('Tidewater Pop').getAttribute('class')).includes('selected'));
  const selected = (await json('getServerInfo')).selectedSID;
  check(selected !== -1, 'the program plays the selected station');
  // The label, when the program has one for the station, shows in its box.
  const programLabel = await until('the program has a dynamic label', async () =>
    (await json('getServiceList')).services.find((x) => x.label === 'Tidewater Pop' && x.textMessage)?.textMessage, 20000, true);
  if (programLabel) await until('the dynamic label shows', async () => (await box('Tidewater Pop').locator('.dl').textContent()) === programLabel);
  else console.log('note the program gives no dynamic label for the station yet; not checked');
  check(await frame().evaluate(() => document.getElementById('ztv-main').scrollTop) === scroll, 'the update keeps the scroll position');

  // Favourite, by the star, kept by the program.
  await box('Tidewater Pop').locator('button[aria-pressed]').last().click();
  await until('the favourite is stored', async () => (await json('getServiceList')).services.some((s) => s.label === 'Tidewater Pop' && s.isFavourite === true));

  // Record on and off; the header shows it.
  await box('Tidewater Pop').locator('.actions .icon-btn:has(.i-record)').click();
  await until('the recording indicator shows', async () => !(await frame().locator('#ztv-rec').getAttribute('class')).includes('hidden'));
  await box('Tidewater Pop').locator('.actions .icon-btn:has(.i-record)').click();
  await until('the recording stops', async () => (await json('getServerInfo')).audioRecording === false);
  await until('the recording indicator goes', async () => (await frame().locator('#ztv-rec').getAttribute('class')).includes('hidden'));

  // The page's keys: down and up step through the list and back, Space mutes and unmutes.
  await frame().evaluate(() => document.activeElement && document.activeElement.blur());
  const playing = (await json('getServerInfo')).selectedSID;
  await page.keyboard.press('ArrowDown');
  await until('down selects the next service', async () => (await json('getServerInfo')).selectedSID !== playing, 10000);
  await page.keyboard.press('ArrowUp');
  await until('up selects the station again', async () => (await json('getServerInfo')).selectedSID === playing, 10000);
  await page.keyboard.press(' ');
  await until('Space mutes', async () => (await json('getServerInfo')).audioSetup.audioMuted === true, 10000);
  await page.keyboard.press(' ');
  await until('Space unmutes', async () => (await json('getServerInfo')).audioSetup.audioMuted === false, 10000);

  // Order by ensemble from the tools menu: the pages reload in the new order.
  await frame().click('#ztv-tools');
  const before = await frame().$$eval('.svc .name', (n) => n.map((x) => x.textContent).join('|'));
  await frame().getByRole('menuitemradio', { name: 'Ensemble name' }).click();
  await until('the order changes', async () => (await json('getServerInfo')).sortOrder === 1);
  await until('the list reloads in the new order', async () => {
    const f = frame();
    return f && (await f.$$eval('.svc .name', (n) => n.map((x) => x.textContent).join('|'))) !== before;
  });
  await until('the favourite is still marked', async () => (await box('Tidewater Pop').locator('button[aria-pressed=true]').count()) === 1);

  // A slideshow in packet mode: its page shows the current slide.
  await box('Upland Pictures').locator('.sub').first().click();
  await until('the slideshow page opens', async () => /\/sls-\d+\/$/.test(frame().url()));
  await until('a slide arrives', async () => frame().$eval('#slide', (i) => i.complete && i.naturalWidth > 0 && !/preview\/sls\.png$/.test(i.src)), 60000);
  await frame().click('[data-act=home]');
  await until('back home', async () => (await frame().$$('.svc')).length >= 5);

  // Journaline: every object of both news services, reached through the menus, with the history bar and
  // the header's previous, up and next; every page has the interface's header and the news footer.
  for (const news of newsServices) await readNews(news);
  // The header's previous, up and next, shown below the main menu, are named for screen readers.
  const openNewsItem = async (newsPath) => {
    await frame().goto(base + newsPath + '0.html?hist=0');
    await until('the news menu opens', () => frame().$('.nj_body_menu_item_label'), 20000);
    await frame().locator('.nj_body_menu_item_label').first().click();
    return until('a news item opens below the menu', () => frame().$('.jnav'), 20000);
  };
  await openNewsItem(newsSub?.requestPath);
  const newsTree = await accessibility();
  check(['Previous', 'Up', 'Next'].every((n) => named(newsTree, 'link', n)), 'the news header names previous, up and next');
  // An address behind "#" that could lead away from the program's server is not opened: the list shows.
  // Dot segments that collapse to "//" once resolved count as such too.
  for (const hostile of ['//example.invalid/', '/\\example.invalid/', '/\\/example.invalid/', '/..//example.invalid/', '/%2e//example.invalid/',
    'javascript:alert(1)', 'http://example.invalid/']) {
    await page.goto('about:blank');
    await page.goto(base + '/#' + hostile);
    await until('the list shows', async () => (await frame().$$('.svc')).length >= 5);
    await new Promise((r) => setTimeout(r, 500));
    check(frame().url() === base + '/?selection', `the address ${hostile} behind "#" is refused`);
  }

  // The recording scheduler, when the program has one: a notice for a recording in the past, then an
  // entry added and removed with the question.
  if ((await json('getSchedulerInfo')).success !== true) console.log('note the program has no scheduler yet; not checked');
  else {
    // A notice of the program (a recording planned in the past) shows, and a click closes it for good.
    const row = (await json('getServiceList')).services.find((x) => x.label === 'Tidewater Pop');
    await json(`schedule=${row.ID}&eID=${row.ensembleId}&sID=${row.serviceId}&start=1000&duration=60&add=1`);
    const toast = await until('the notice shows', () => frame().$('.toast.error.clickable'), 15000);
    if (toast) {
      check((await toast.textContent()).length > 0, 'the notice has its text');
      // The page may have been replaced meanwhile; the next one shows the notice again.
      await frame().locator('.toast.error.clickable').first().click();
      await until('the notice is cleared', async () => (await json('getServerInfo')).notify.every((n) => n.type !== 'error'), 10000);
    }
    await page.evaluate(() => ztv.openScheduler());
    await until('the scheduler lists its services', async () => (await frame().$$('#sched-service option')).length > 0);
    // The date buttons are named by their dates and the time fields by the moment they set; each has its
    // tooltip as its description.
    const schedulerTree = await accessibility();
    const dates = schedulerTree.filter((n) => n.role === 'button' && /^\d{4}-\d\d-\d\d$/.test(n.name));
    const times = ['Start Hour', 'End Hour'].map((name) => schedulerTree.find((n) => n.name === name));
    check(dates.length === 2 && dates.every((n) => n.description === 'Click to set the date and time') &&
      times.every((n) => n?.description === 'Click to set the time'),
      `the scheduler's date buttons and time fields keep their names (${JSON.stringify([...dates, ...times])})`);
    await frame().click('#ztv-scheduler .dlg-foot .btn.primary');
    await until('the entry is scheduled', async () => (await json('getSchedulerInfo')).scheduleItems.length === 1);
    await until('the list shows the entry', async () => (await frame().$$('.sched-list li')).length === 1);
    await frame().click('.sched-list li .icon-btn:has(.i-trash)');
    await frame().click('#ztv-question .btn.primary');
    await until('the entry is removed', async () => (await json('getSchedulerInfo')).scheduleItems.length === 0);
    await frame().click('#ztv-scheduler .dlg-head .icon-btn');
  }

  // The notices of a scheduled recording show its description as written, neither raw entities nor ones
  // decoded twice, and the list answers it with its quotes.
  if ((await json('getSchedulerInfo')).success === true) {
    const notices = await scheduleAndRemove((await json('getServiceList')).services.find((x) => x.label === 'Tidewater Pop'));
    check(notices.stored === kDescription, `the scheduler lists the description as written (${notices.stored})`);
    check(notices.added?.startsWith('Scheduled new recording') && notices.removed?.startsWith('Removed scheduled recording'),
      `the notices show the description once decoded (${notices.added} / ${notices.removed})`);
  }

  // Settings: a choice goes to the program at once and comes back in the update.
  await frame().click('#ztv-tools');
  await frame().getByRole('menuitem', { name: 'Settings' }).click();
  await until('the settings page opens', () => frame().$('#tab-general'));
  const bubbles = (await json('getSettingsUpdate')).bubbleMode === 1 ? 0 : 1;
  await frame().click(`input[name=bubble][value="${bubbles}"]`);
  await until('the bubble setting is stored', async () => (await json('getSettingsUpdate')).bubbleMode === bubbles);
  await frame().click('#tab-audio');
  check(await frame().isVisible('#audio'), 'the audio tab shows');

  // The Broadcast Website: a sandboxed frame once its start page is there, the waiting view until then.
  await frame().goto(base + '/?selection');
  await until('the list is back', async () => (await frame().$$('.svc')).length >= 5);
  await box('Upland Web').locator('.sub').first().click();
  await until('the site page opens', async () => /\/bws-\d+\/$/.test(frame().url()));
  const site = await until('the site shows in its frame', () => frame().$('iframe#site'), 90000);
  if (site) {
    const sandbox = await site.getAttribute('sandbox');
    check(sandbox !== null && !sandbox.includes('allow-same-origin'), 'the site cannot reach the page around it');
    // What the site's own markup could make the browser send is refused; the image fails to load.
    const inner = await site.contentFrame();
    const before = (await json('getServerInfo')).sortOrder;
    const seen = problems.length;
    const loaded = inner ? await inner.evaluate(() => new Promise((resolve) => {
      const image = document.createElement('img');
      image.onload = () => resolve('loaded');
      image.onerror = () => resolve('refused');
      image.src = '/ajax?setSortType=3';
      document.body.appendChild(image);
    })) : 'no frame';
    await new Promise((r) => setTimeout(r, 1000));
    check(loaded === 'refused' && (await json('getServerInfo')).sortOrder === before && before !== 3,
      'a command from the site frame is refused (' + loaded + ')');
    // The refused image is the one expected console error.
    problems.splice(seen, problems.length - seen, ...problems.slice(seen).filter((p) => !p.includes('status of 400')));
  }

  // Language: German from the tools menu; the whole interface reloads in it.
  await page.goto(base + '/');
  await until('the list is back', async () => (await frame().$$('.svc')).length >= 5);
  await frame().click('#ztv-tools');
  await frame().getByRole('menuitem', { name: 'Language' }).click();
  await frame().getByRole('menuitemradio', { name: 'German' }).click();
  await until('the interface is German', async () => (await frame().evaluate(() => document.documentElement.lang)) === 'de', 20000);
  await until('the texts are German', async () => (await frame().getAttribute('#ztv-tools', 'aria-label')) !== 'Open Tools', 10000);
  // In German the program's notices, the buttons' descriptions and the news header are German too.
  if ((await json('getSchedulerInfo')).success === true) {
    const notices = await scheduleAndRemove((await json('getServiceList')).services.find((x) => x.label === 'Tidewater Pop'));
    check(notices.added?.startsWith('Neue Aufnahme geplant') && notices.removed?.startsWith('Geplante Aufnahme entfernt'),
      `the scheduler's notices are German (${notices.added} / ${notices.removed})`);
  }
  const germanTree = await accessibility();
  check(named(germanTree, 'button', newsSub?.name)?.description === 'Journaline öffnen', 'the news button is described in German');
  const newsPath = newsSub?.requestPath;
  if (newsPath) {
    await openNewsItem(newsPath);
    const newsGerman = await accessibility();
    check(['Zurück', 'Nach oben', 'Weiter'].every((n) => named(newsGerman, 'link', n)), 'the news header names previous, up and next in German');
    await frame().goto(base + newsPath + '999.html');
    const missingBox = await until('a missing news object shows its error box', () => frame().$('.nj_title_warning'), 20000);
    const missingTitle = missingBox && (await missingBox.textContent());
    check(missingTitle === 'Objekt derzeit nicht verfügbar', `a missing news object is explained in German (${missingTitle})`);
    const missingHeader = await frame().$eval('#ztv-title', (t) => t.textContent.trim());
    check(missingHeader === 'Objekt derzeit nicht verfügbar ...', `its page title is German (${missingHeader})`);
  }
  // The browser's own tooltips of the news links, their titles, are German; a title the table has no text for
  // stays as the page gives it. The phone entry is the news page's own markup, as the renderer writes it.
  const newsTemplate = fs.readFileSync(new URL('../../../journaline/renderer/files/jourc/templates/services/journaline/index.html', import.meta.url), 'utf8');
  const phoneEntry = newsTemplate.split('<!-- begin:LINKINFORMATION:LINKS3 -->')[1].split('<!-- end:LINKINFORMATION:LINKS3 -->')[0]
    .replaceAll('{LINKINFORMATION:LINKS3:url}', '+49301234').replaceAll('{LINKINFORMATION:LINKS3:label}', 'Desk');
  const linkTitles = await frame().evaluate((markup) => {
    const holder = document.createElement('div');
    holder.innerHTML = markup + '<span title="As the page gives it" data-title="TOOLTIPS.NO_SUCH_TEXT"></span>';
    document.body.appendChild(holder);
    ztv.applyTexts(holder);
    const titles = [...holder.querySelectorAll('[title]')].map((n) => n.title);
    holder.remove();
    return titles;
  }, phoneEntry);
  check(JSON.stringify(linkTitles) === JSON.stringify(['Anruf beginnen', 'Mit dem callto:-Programm anrufen statt mit dem tel:-Programm', 'As the page gives it']),
    `the news links' titles are German (${JSON.stringify(linkTitles)})`);
  // The Broadcast Website's frame is named in German.
  await frame().goto(base + '/?selection');
  await until('the list is back', async () => (await frame().$$('.svc')).length >= 5);
  await box('Upland Web').locator('.sub').first().click();
  if (await until('the site shows in its frame', () => frame().$('iframe#site'), 30000)) {
    const siteFrame = (await accessibility()).find((n) => n.role === 'Iframe');
    check(siteFrame?.name === 'Website des Senders', `the site's frame is named in German (${JSON.stringify(siteFrame)})`);
  }

  check(problems.length === 0, 'no console error:\n  ' + problems.join('\n  '));
  await page.goto('about:blank');
  problems.length = 0;
  const bye = await json('shutDownApplication');
  check(bye.success === true, 'the program is asked to end');
  const code = await exited(child);
  check(code === 0, 'the program ends cleanly (exit ' + code + ')');

  // The news is kept: each service's store is written at the end and read again at the next start, so the
  // pages show every object before the broadcast could have brought it again.
  const caches = fs.readdirSync(path.join(work, '.ztv', 'cache', 'journaline'));
  for (const news of newsServices) {
    const stored = caches.some((d) => d.endsWith('.' + news.sid.slice(2).toLowerCase()) && fs.existsSync(path.join(work, '.ztv', 'cache', 'journaline', d, 'last.ztv')));
    check(stored, `the news of ${news.label} is stored at the end`);
  }
  child = startProgram();
  await until('the program listens again', async () => { try { return (await json('getServerInfo')).success; } catch (e) { return false; } }, 30000);
  for (const news of newsServices) {
    const root = await until(`${news.label} is registered again`, async () =>
      (await json('getServiceList')).services.find((x) => x.label === news.label)?.SUB?.find((x) => x.shortname === 'journaline')?.requestPath, 30000);
    if (!root) continue;
    const titles = [...news.objects.values()].map((o) => o.title);
    const pages = await Promise.all([...news.objects.keys()].map((id) => getText(`${base}${root}${id}.html`)));
    check(titles.every((t, i) => pages[i].includes(escapeText(t))), `every object of ${news.label} is there right after the restart`);
  }
  // After a start the page selects the service played last, once: a station chosen afterwards stays
  // selected when the interface reloads.
  const last = (await json('getServerInfo')).serverConfig.autoServiceId;
  await page.goto(base + '/');
  await until('the service played last is selected again', async () => (await json('getServerInfo')).selectedSID === last);
  // The page may still go on to the service played last (a news service's own page) after the test has
  // asked for the list: the list is asked for again until it shows.
  await until('the list is back', async () => {
    if (!frame().url().includes('?selection')) await frame().goto(base + '/?selection');
    return (await frame().$$('.svc')).length >= 5;
  });
  await box('Tidewater Pop').locator('.name button').click();
  await until('the station is chosen', async () => (await box('Tidewater Pop').getAttribute('class')).includes('selected'));
  const chosen = (await json('getServerInfo')).selectedSID;
  await page.goto(base + '/');
  await until('the interface is back', async () => (await frame().$$('.svc')).length >= 5);
  await new Promise((r) => setTimeout(r, 3000));
  check((await json('getServerInfo')).selectedSID === chosen, 'a reload keeps the station the listener chose');
  // Without a window the signal bars ask before a rescan, in the page's own question: No keeps the list and
  // the station; Yes starts the scan, which empties the list until it has found the services again.
  const listed = (await json('getServiceList')).services.length;
  await frame().click('#ztv-signal');
  const asked = await until('the rescan is asked first', () => frame().$('#ztv-question'), 10000);
  // The interface is German by now: the question is the program's pending one, in the page's box.
  const pending = (await json('getServerInfo')).confirm || '';
  if (asked) check(pending.includes('Senderliste') && (await asked.textContent()).includes(pending.replace(/<[^>]*>/g, '')),
    'the page shows the program\'s rescan question');
  await frame().click('#ztv-question .dlg-foot .btn:not(.primary)');
  await new Promise((r) => setTimeout(r, 3000));
  const kept = await json('getServerInfo');
  check((await json('getServiceList')).services.length === listed && kept.selectedSID === chosen && !('confirm' in kept),
    'No keeps the list and the station');
  await frame().click('#ztv-signal');
  await until('the rescan is asked again', () => frame().$('#ztv-question'), 10000);
  await frame().click('#ztv-question .dlg-foot .btn.primary');
  await until('Yes starts the rescan', async () => (await json('getServiceList')).services.length === 0, 15000);
  check(problems.length === 0, 'no console error after the restart:\n  ' + problems.join('\n  '));
  await json('shutDownApplication');
  check(await exited(child) === 0, 'the restarted program ends cleanly');

  // With the template instructions switched on, the frameset still runs its script and opens the address
  // asked for, and the pages show their variable tables without an error.
  const instructions = path.join(work, 'instructions.xml');
  fs.writeFileSync(instructions, '<ztv><httpShowTemplateInstructions/></ztv>');
  child = startProgram(['-cfg', instructions]);
  await until('the program listens with the instructions on', async () => { try { return (await json('getServerInfo')).success; } catch (e) { return false; } }, 30000);
  const newsRoot = await until('the news service is registered', async () =>
    (await json('getServiceList')).services.find((x) => x.label === newsServices[0].label)?.SUB?.find((x) => x.shortname === 'journaline')?.requestPath, 30000);
  // The first page after a start goes on to the service played last, once; that is let pass first.
  const played = (await json('getServerInfo')).serverConfig.autoServiceId;
  await page.goto(base + '/');
  await until('the service played last is selected', async () => (await json('getServerInfo')).selectedSID === played);
  await new Promise((r) => setTimeout(r, 3000));
  await page.goto('about:blank');
  problems.length = 0;
  for (const address of ['/?settings', newsRoot + '0.html?hist=0']) {
    await page.goto(base + '/#' + address);
    const host = await until('the frameset runs its script', () => page.evaluate(() => window.ztvIsHost === true && typeof ztv.refreshCurrentPage === 'function'), 10000);
    const opened = await until(`${address} opens`, async () => frame().url() === base + address && frame().$('table.template-instructions'), 20000);
    check(host && opened, `with the template instructions on, ${address} opens in the frameset with its variable table`);
    await page.goto('about:blank');
  }
  check(problems.length === 0, 'no console error with the template instructions on:\n  ' + problems.join('\n  '));
  await json('shutDownApplication');
  check(await exited(child) === 0, 'the program with the instructions on ends cleanly');
} catch (e) {
  failures++;
  console.log('FAIL ' + (e && e.stack ? e.stack : e));
}
if (failures) console.log(output.slice(-3000));
await finish(failures ? 1 : 0);
