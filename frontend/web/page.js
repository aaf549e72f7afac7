// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page: the calculator module (abacore.js, abacore.wasm) driven from the animation frames,
// the skin and the LCD on a canvas, the mouse, touch and the keyboard, the files the user opens
// and the browser's own storage. Nothing is fetched but the page's files.
import createAbacore from './abacore.js';

const skin = { width: 295, height: 463, lcdLeft: 19, lcdTop: 13 };
const lcdWidth = 128, lcdHeight = 64;
const stateSize = 32800;
// A file is read only as far as it can be used, so that a huge one cannot take the page's
// memory (the module's is fixed): a ROM image's first bytes, a calculator file at most this.
const romSize = 131072;
const largestCalculatorFile = 65535 + 57;
const tickMilliseconds = 50;
const tStatesPerMillisecond = 6000;

const $ = (id) => document.getElementById(id);
const canvas = $('calculator');
const context = canvas.getContext('2d');
const statusLine = $('status');

function say(text, isError = false) {
  statusLine.textContent = text;
  statusLine.classList.toggle('error', isError && text !== '');
}

// ---- the browser's storage: IndexedDB, one store of named byte arrays ----

const storage = {
  database: null,
  open() {
    return new Promise((resolve) => {
      let request;
      try { request = indexedDB.open('abacore', 1); } catch { resolve(null); return; }
      request.onupgradeneeded = () => request.result.createObjectStore('files');
      request.onsuccess = () => { this.database = request.result; resolve(this.database); };
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    });
  },
  run(mode, action) {
    return new Promise((resolve, reject) => {
      if (!this.database) { reject(new Error('the browser refuses this page its storage')); return; }
      try {
        const transaction = this.database.transaction('files', mode);
        const request = action(transaction.objectStore('files'));
        transaction.oncomplete = () => resolve(request.result);
        transaction.onerror = () => reject(transaction.error || new Error('storage failed'));
        transaction.onabort = () => reject(transaction.error || new Error('storage is full'));
      } catch (error) { reject(error); }
    });
  },
  get(key) { return this.run('readonly', (store) => store.get(key)); },
  put(key, value) { return this.run('readwrite', (store) => store.put(value, key)); },
  remove(key) { return this.run('readwrite', (store) => store.delete(key)); },
};

// ---- the module ----

const abacore = await createAbacore();
abacore._abacoreInit();

function withBytes(bytes, use) {
  const pointer = abacore._malloc(Math.max(bytes.length, 1));
  abacore.HEAPU8.set(bytes, pointer);
  try { return use(pointer, bytes.length); } finally { abacore._free(pointer); }
}
function withText(text, use) {
  const size = abacore.lengthBytesUTF8(text) + 1;
  const pointer = abacore._malloc(size);
  abacore.stringToUTF8(text, pointer, size);
  try { return use(pointer); } finally { abacore._free(pointer); }
}
const text = (pointer) => abacore.UTF8ToString(pointer);
const lastBytes = (pointer) =>
  pointer ? abacore.HEAPU8.slice(pointer, pointer + abacore._abacoreLastBytesSize()) : null;

// ---- the calculator: which firmware, its state ----

const machine = { rom: null, romName: '', stopped: false, stateKey: 'state-demo' };

// Starts the demo (rom null) or a ROM image, from the saved state when there is one.
function startCalculator(rom, romName, saved) {
  machine.stateKey = rom ? 'state-rom' : 'state-demo';
  const state = saved || new Uint8Array(0);
  const problem = withBytes(rom || new Uint8Array(0), (romPointer, romSize) =>
    withText(romName || 'ROM image', (romText) =>
      withBytes(state, (statePointer, size) =>
        withText(machine.stateKey === 'state-rom' ? 'Ti85stat.bin' : 'Demo-stat.bin', (name) =>
          text(abacore._abacoreStart(rom ? romPointer : 0, romSize, romText,
            size ? statePointer : 0, size, name))))));
  machine.rom = rom;
  machine.romName = romName;
  machine.stopped = false;
  lcd.drawn = null;
  return problem;
}

async function savedState(key) {
  try {
    const bytes = await storage.get(key);
    return bytes instanceof Uint8Array && bytes.length === stateSize ? bytes : null;
  } catch { return null; }
}

function currentState() {
  if (machine.stopped) return null;
  const pointer = abacore._abacoreState();
  return pointer ? abacore.HEAPU8.slice(pointer, pointer + stateSize) : null;
}

// The state is kept when the page is hidden or closed, and a second after it changed: a
// browser may end a closing page before its storage has taken the last write.
let storageWarned = false;
const kept = { bytes: null, key: '', at: 0 };
async function keepState() {
  const state = currentState();
  if (!state) return;
  kept.bytes = state;
  kept.key = machine.stateKey;
  try { await storage.put(machine.stateKey, state); } catch (error) {
    if (!storageWarned) say(`The state could not be kept in this browser: ${error.message}.`, true);
    storageWarned = true;
  }
}

async function openRom(file) {
  const bytes = new Uint8Array(await file.slice(0, romSize).arrayBuffer());
  const problem = withBytes(bytes, (pointer, size) =>
    withText(file.name, (name) => text(abacore._abacoreCheckRom(name, pointer, size))));
  if (problem) { say(problem, true); return; }
  await keepState();
  const note = startCalculator(bytes, file.name, await savedState('state-rom'));
  say(note || `Running "${file.name}".`, Boolean(note));
  if ($('remember').checked) {
    try { await storage.put('rom', { name: file.name, bytes }); } catch (error) {
      say(`The ROM image runs but could not be remembered: ${error.message}.`, true);
    }
  } else {
    try { await storage.remove('rom'); } catch { /* nothing was remembered */ }
  }
}

async function runDemo() {
  await keepState();
  startCalculator(null, '', await savedState('state-demo'));
  say('The demo runs: Abacore\'s own test firmware, not a calculator.');
}

function download(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

async function loadStateFile(file) {
  if (file.size > stateSize) {
    say(`"${file.name}" is not a calculator state file: it has ${file.size} bytes, a state file ` +
        `${stateSize}. The calculator runs on as it was.`, true);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const problem = withBytes(bytes, (pointer, size) =>
    withText(file.name, (name) => text(abacore._abacoreLoadState(name, pointer, size))));
  if (problem) { say(`${problem} The calculator runs on as it was.`, true); return; }
  lcd.drawn = null;
  say(`The state "${file.name}" is loaded.`);
}

// ---- drawing: the skin at the largest whole scale that fits, each LCD pixel 2 x 2 skin pixels ----

const skinImage = new Image();
const skinReady = new Promise((resolve) => { skinImage.onload = resolve; skinImage.onerror = resolve; });
skinImage.src = 'skin.png';

const lcd = { drawn: null, scale: 1, colours: 0, image: null };

function fit() {
  const ratio = window.devicePixelRatio || 1;
  const stage = $('stage');
  const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth * ratio / skin.width,
    stage.clientHeight * ratio / skin.height)));
  lcd.scale = scale;
  canvas.width = skin.width * scale;
  canvas.height = skin.height * scale;
  canvas.style.width = `${canvas.width / ratio}px`;
  canvas.style.height = `${canvas.height / ratio}px`;
  lcd.image = context.createImageData(lcdWidth * 2 * scale, lcdHeight * 2 * scale);
  drawSkin();
}

let shownKey = -1;
function drawSkin() {
  const s = lcd.scale;
  context.imageSmoothingEnabled = false;
  context.drawImage(skinImage, 0, 0, skin.width * s, skin.height * s);
  const key = abacore._abacorePressedKey();
  if (key < abacore._abacoreKeyCount()) {
    const [left, top, right, bottom] = [0, 1, 2, 3].map((side) => abacore._abacoreKeyEdge(key, side));
    context.fillStyle = 'rgba(0, 0, 0, 0.35)';
    context.fillRect(left * s, top * s, (right - left) * s, (bottom - top) * s);
  }
  shownKey = key;
  lcd.drawn = null;
}

function drawLcd() {
  const pointer = abacore._abacoreLcdPixels(lcd.colours);
  const picture = new Uint32Array(abacore.HEAPU8.buffer, pointer, lcdWidth * lcdHeight);
  if (lcd.drawn && lcd.drawn.every((pixel, i) => pixel === picture[i])) return;
  lcd.drawn = picture.slice();
  const block = 2 * lcd.scale;
  const data = lcd.image.data;
  const rowBytes = lcd.image.width * 4;
  let lit = false;
  for (let y = 0; y < lcdHeight; ++y) {
    for (let x = 0; x < lcdWidth; ++x) {
      const pixel = picture[y * lcdWidth + x];
      const r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
      lit ||= pixel !== picture[0];
      for (let dy = 0; dy < block; ++dy) {
        let at = (y * block + dy) * rowBytes + x * block * 4;
        for (let dx = 0; dx < block; ++dx, at += 4) {
          data[at] = r; data[at + 1] = g; data[at + 2] = b; data[at + 3] = 255;
        }
      }
    }
  }
  context.putImageData(lcd.image, skin.lcdLeft * lcd.scale, skin.lcdTop * lcd.scale);
  if (!run.firstPicture && lit) run.firstPicture = performance.now();
}

// ---- running: ticks of 50 ms and slices of T-states from the animation frames ----

const run = { last: 0, tickDebt: 0, speed: 1, ticks: 0, firstPicture: 0 };

function runFrame(elapsed) {
  if (machine.stopped || !abacore._abacoreRunning()) return;
  run.tickDebt += elapsed;
  while (run.tickDebt >= tickMilliseconds) {
    run.tickDebt -= tickMilliseconds;
    abacore._abacoreTick();
    ++run.ticks;
    pollLink();
  }
  let result = 0;
  // The key events run the processor as fast as it goes until it sleeps; the hardware timer
  // grants the calculator time that passed at the chosen speed (Unlimited: what 8 ms hold).
  const until = performance.now() + 8;
  if (abacore._abacoreTiming() === 0 || run.speed === 0 || abacore._abacoreTurbo()) {
    do result = abacore._abacoreRun(200000);
    while (result === 0 && performance.now() < until);
  } else {
    result = abacore._abacoreRun(Math.round(elapsed * tStatesPerMillisecond * run.speed));
  }
  if (result === 5) {
    machine.stopped = true;
    say(`${text(abacore._abacoreIllegalReport())}\nThe calculator has stopped; its saved state is left as it was.`, true);
  }
}

function keepChangedState(now) {
  if (now - kept.at < 1000) return;
  kept.at = now;
  const state = currentState();
  if (!state || (kept.key === machine.stateKey && kept.bytes &&
      state.every((byte, i) => byte === kept.bytes[i]))) return;
  keepState();
}

function frame(now) {
  const elapsed = Math.min(now - (run.last || now), 100);
  run.last = now;
  runFrame(elapsed);
  keepChangedState(now);
  if (abacore._abacorePressedKey() !== shownKey) drawSkin();
  drawLcd();
  requestAnimationFrame(frame);
}

// ---- the link cable: files sent, variables received offered as downloads ----

function pollLink() {
  const busy = abacore._abacoreLinkBusy() === 1;
  $('cancel-transfer').hidden = !busy;
  $('link').textContent = busy ? `Link cable: ${text(abacore._abacoreLinkText())}` : '';
  const outcome = abacore._abacorePollTransfer();
  if (!outcome) return;
  // Files too large to be read were refused before the transfer: their lines come first.
  const refused = refusedUnread.splice(0);
  say([...refused, text(outcome)].join('\n'), refused.length > 0 || abacore._abacoreOutcomeLevel() !== 0);
  const count = abacore._abacoreReceivedCount();
  for (let index = 0; index < count; ++index) {
    const name = text(abacore._abacoreReceivedName(index));
    const pointer = abacore._abacoreTakeReceived(index);
    if (!pointer) continue;
    const bytes = abacore.HEAPU8.slice(pointer, pointer + abacore._abacoreReceivedSize());
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    link.textContent = name;
    $('received').append(link);
    $('received').classList.add('some');
  }
}

const refusedUnread = [];  // for the outcome of the transfer the rest went into
async function sendFiles(files, dropped) {
  const tooLarge = [];
  for (const file of files) {
    if (file.size > largestCalculatorFile) {
      tooLarge.push(await isCalculatorFile(file)
        ? `${file.name}: too large for a calculator file (${file.size} bytes; one holds at most ` +
          `${largestCalculatorFile}); nothing of it is sent.`
        : `${file.name}: not a calculator file (it does not start with "${calculatorSignature}"); ` +
          'nothing of it is sent.');
      continue;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const problem = withBytes(bytes, (pointer, size) =>
      withText(file.name, (name) => text(abacore._abacoreQueueFile(name, pointer, size))));
    if (problem) say(problem, true);
  }
  if (tooLarge.length === files.length) { say(tooLarge.join('\n'), true); return; }
  const answer = text(abacore._abacoreSend(dropped ? 1 : 0));
  if (answer) { say([...tooLarge, answer].join('\n'), true); return; }
  // Armed: the transfer's outcome comes on a later tick (at once, the next, when every file
  // was refused), and the files too large to be read are named with it.
  refusedUnread.push(...tooLarge);
  if (abacore._abacoreLinkBusy()) {
    say([...tooLarge, 'Receive on the calculator (its LINK menu): the variables are sent as it asks.']
      .join('\n'), tooLarge.length > 0);
  }
}

// ---- the mouse and touch: one pointer at a time on the picture ----

let pointerHeld = null;
function picturePoint(event) {
  const bounds = canvas.getBoundingClientRect();
  return [Math.floor((event.clientX - bounds.left) * skin.width / bounds.width),
    Math.floor((event.clientY - bounds.top) * skin.height / bounds.height)];
}
canvas.addEventListener('pointerdown', (event) => {
  if (pointerHeld !== null || event.button !== 0) return;
  pointerHeld = event.pointerId;
  canvas.setPointerCapture(event.pointerId);
  canvas.focus();
  abacore._abacorePress(...picturePoint(event));
  event.preventDefault();
});
canvas.addEventListener('pointermove', (event) => {
  if (event.pointerId === pointerHeld) abacore._abacoreTrack(...picturePoint(event));
});
const letGo = (event) => {
  if (event.pointerId !== pointerHeld) return;
  pointerHeld = null;
  abacore._abacoreRelease();
};
canvas.addEventListener('pointerup', letGo);
canvas.addEventListener('pointercancel', letGo);
canvas.addEventListener('contextmenu', (event) => event.preventDefault());

// ---- the keyboard: the portable key map; each physical key numbered for its release ----

const codeNumbers = new Map();
function codeNumber(code) {
  if (!codeNumbers.has(code)) codeNumbers.set(code, codeNumbers.size < 255 ? codeNumbers.size : 255);
  return codeNumbers.get(code);
}
const typing = (event) => event.target instanceof HTMLInputElement ||
  event.target instanceof HTMLSelectElement;
window.addEventListener('keydown', (event) => {
  if (typing(event) || event.ctrlKey || event.metaKey) return;
  if (event.repeat) { if (codeNumbers.has(event.code)) event.preventDefault(); return; }
  if (withText(event.key, (key) => abacore._abacoreKeyDown(codeNumber(event.code), key)))
    event.preventDefault();
});
window.addEventListener('keyup', (event) => {
  if (withText(event.key, (key) => abacore._abacoreKeyUp(codeNumber(event.code), key)))
    event.preventDefault();
});
window.addEventListener('blur', () => abacore._abacoreForgetKeys());

// ---- hidden, closed: keys let go, the state kept; the frames stop by themselves ----

document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') {
    abacore._abacoreForgetKeys();
    keepState();
  } else {
    run.last = 0;
    run.tickDebt = 0;
  }
});
window.addEventListener('pagehide', () => keepState());

// ---- the bar ----

$('rom-file').addEventListener('change', (event) => {
  const [file] = event.target.files;
  event.target.value = '';
  if (file) openRom(file);
});
$('remember').addEventListener('change', async (event) => {
  if (event.target.checked && machine.rom) {
    try { await storage.put('rom', { name: machine.romName, bytes: machine.rom }); } catch (error) {
      say(`The ROM image could not be remembered: ${error.message}.`, true);
    }
  } else if (!event.target.checked) {
    try { await storage.remove('rom'); } catch { /* nothing was remembered */ }
  }
});
$('demo').addEventListener('click', () => runDemo());
$('download-state').addEventListener('click', () => {
  const state = currentState();
  if (!state) { say('No calculator runs: there is no state to download.', true); return; }
  download(state, machine.rom ? 'Ti85stat.bin' : 'Demo-stat.bin', 'application/octet-stream');
});
$('state-file').addEventListener('change', (event) => {
  const [file] = event.target.files;
  event.target.value = '';
  if (file) loadStateFile(file);
});
$('send-file').addEventListener('change', (event) => {
  const files = [...event.target.files];
  event.target.value = '';
  if (files.length) sendFiles(files, false);
});
$('receive').addEventListener('click', () => {
  const answer = text(abacore._abacoreReceive());
  say(answer || 'Waiting for the calculator: send from its LINK menu.', Boolean(answer));
});
$('cancel-transfer').addEventListener('click', () => abacore._abacoreCancelTransfer());
const stamp = () => new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
$('screenshot').addEventListener('click', () => {
  const png = lastBytes(abacore._abacoreScreenshotPng(3, lcd.colours));
  if (!png) { say(text(abacore._abacoreMessage()), true); return; }
  download(png, `abacore-${stamp()}.png`, 'image/png');
});
$('record').addEventListener('click', () => {
  const button = $('record');
  if (!abacore._abacoreGifActive()) {
    const problem = text(abacore._abacoreGifStart(3, lcd.colours));
    if (problem) { say(problem, true); return; }
    button.textContent = 'Stop recording';
    say('Recording the screen (REC).');
    return;
  }
  const gif = lastBytes(abacore._abacoreGifStop());
  button.textContent = 'Record GIF';
  if (!gif) { say(text(abacore._abacoreMessage()), true); return; }
  download(gif, `abacore-${stamp()}.gif`, 'image/gif');
  say('The recording is saved.');
});
$('colours').addEventListener('change', (event) => {
  lcd.colours = Number(event.target.value);
  lcd.drawn = null;
  localStorage.setItem('abacore-colours', event.target.value);
});
$('timing').addEventListener('change', (event) => {
  abacore._abacoreSetTiming(Number(event.target.value));
  localStorage.setItem('abacore-timing', event.target.value);
});
$('speed').addEventListener('change', (event) => {
  run.speed = Number(event.target.value);
  localStorage.setItem('abacore-speed', event.target.value);
});

// ---- files dropped on the page: calculator files for the link, a state file, a ROM image ----

const calculatorSignature = '**TI85**';
async function isCalculatorFile(file) {
  const head = new Uint8Array(await file.slice(0, calculatorSignature.length).arrayBuffer());
  return String.fromCharCode(...head) === calculatorSignature;
}

document.addEventListener('dragover', (event) => { event.preventDefault(); document.body.classList.add('dragging'); });
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  dropped([...event.dataTransfer.files]);
});
async function dropped(files) {
  const calculatorFiles = [];
  for (const file of files) if (await isCalculatorFile(file)) calculatorFiles.push(file);
  if (calculatorFiles.length) { sendFiles(files, true); return; }
  const [file] = files;
  if (!file) return;
  if (file.size === stateSize) loadStateFile(file);
  else openRom(file);
}

// ---- the start: the remembered ROM image, else the demo ----

function restoreChoices() {
  try {
    const colours = localStorage.getItem('abacore-colours');
    if (colours === '0' || colours === '1') { lcd.colours = Number(colours); $('colours').value = colours; }
    const timing = localStorage.getItem('abacore-timing');
    if (timing === '1') { $('timing').value = timing; abacore._abacoreSetTiming(1); }
    const speed = localStorage.getItem('abacore-speed');
    if (['0', '1', '2', '4'].includes(speed)) { run.speed = Number(speed); $('speed').value = speed; }
  } catch { /* the choices are the defaults */ }
}

async function start() {
  const [database] = await Promise.all([storage.open(), skinReady]);
  let remembered = null;
  try { remembered = database ? await storage.get('rom') : null; } catch { remembered = null; }
  restoreChoices();
  let note = '';
  if (remembered && remembered.bytes instanceof Uint8Array) {
    $('remember').checked = true;
    note = startCalculator(remembered.bytes, remembered.name, await savedState('state-rom'));
    if (!abacore._abacoreRunning()) {
      note = `The remembered ROM image cannot be used: ${note}`;
      startCalculator(null, '', await savedState('state-demo'));
    }
  } else {
    note = startCalculator(null, '', await savedState('state-demo'));
  }
  if (!database) say('This browser refuses the page its storage: nothing will be kept for the next visit.', true);
  else if (note) say(note, true);
  else say(machine.rom ? `Running "${machine.romName}".` : 'The demo runs. Open your own ROM image with Open ROM...');
  fit();
  // The largest scale is recomputed whenever the room for the calculator changes: the window,
  // the bar wrapping, a line of messages more or less.
  new ResizeObserver(() => fit()).observe($('stage'));
  document.body.dataset.ready = 'true';
  // For tools and tests that drive the page: where a key sits on the screen (CSS pixels), the
  // whole scale in use, and the ticks run.
  window.abacorePage = {
    keyCentre(name) {
      for (let key = 0; key < abacore._abacoreKeyCount(); ++key) {
        if (text(abacore._abacoreKeyName(key)).toLowerCase() !== name.toLowerCase()) continue;
        const [left, top, right, bottom] = [0, 1, 2, 3].map((side) => abacore._abacoreKeyEdge(key, side));
        const bounds = canvas.getBoundingClientRect();
        const unit = bounds.width / skin.width;
        return { x: bounds.left + (left + right) / 2 * unit, y: bounds.top + (top + bottom) / 2 * unit };
      }
      return null;
    },
    scale: () => lcd.scale,
    ticks: () => run.ticks,
    // When the LCD first showed a picture, in milliseconds from the page's navigation.
    firstPicture: () => run.firstPicture,
    asleep: () => abacore._abacoreRun(0) === 1,
  };
  requestAnimationFrame(frame);
}

start();
