// The page's host: answers the toy's host-bridge calls as the desktop's Java host does (store
// flavour, links, the support mail, the grown-ups gate), from the site's config.json.
'use strict';

const Host = (() => {
  let config = {};
  const log = [];
  const line = (text) => { log.push(text); console.log('[host] ' + text); };

  // Links come from a downloaded catalogue: only ordinary web pages, without a user name that
  // would hide the real host from a reader.
  function isWebLink(link) {
    try {
      const u = new URL(link);
      return (u.protocol === 'http:' || u.protocol === 'https:') && u.hostname !== '' &&
             u.username === '' && u.password === '';
    } catch (e) { return false; }
  }
  // The stores' own links, as their web pages.
  function storeWebPage(link) {
    const stores = [['market://details?id=', 'https://play.google.com/store/apps/details?id='],
                    ['amzn://apps/android?p=', 'https://www.amazon.com/gp/mas/dl/android?p=']];
    for (const [prefix, page] of stores) {
      if (link.slice(0, prefix.length).toLowerCase() === prefix) {
        const id = link.slice(prefix.length);
        return /^[A-Za-z0-9._]{1,200}$/.test(id) ? page + id : null;
      }
    }
    return null;
  }
  function open(link) {
    line('open URL ' + link);
    if (Host.openHook) { Host.openHook(link); return; }
    window.open(link, '_blank', 'noopener');
  }

  // ---- the grown-ups gate: a four-digit number in words, typed on a pad; ten seconds shut
  // after a wrong answer, when a gate asked for is answered "not passed" at once.
  const SMALL = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'ten',
                 'eleven', 'twelve', 'thirteen', 'fourteen', 'fifteen', 'sixteen', 'seventeen', 'eighteen',
                 'nineteen'];
  const TENS = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety'];
  function numberWords(n) {
    if (n === 0) return SMALL[0];
    const th = Math.floor(n / 1000), hu = Math.floor(n / 100) % 10, rest = n % 100;
    let words = '';
    if (th > 0) words += SMALL[th] + ' thousand';
    if (hu > 0) words += (words ? ' ' : '') + SMALL[hu] + ' hundred';
    if (rest > 0) {
      if (words) words += ' and ';
      words += rest < 20 ? SMALL[rest] : TENS[Math.floor(rest / 10)] + (rest % 10 ? '-' + SMALL[rest % 10] : '');
    }
    return words;
  }
  const LOCK_MS = 10000;
  const MAX_TYPED = 6;
  let lockedUntil = 0;
  let gate = null; // the open gate: {tag, answer, typed}
  let answerGate = () => {};
  const waitingTags = []; // scripted runs: gates shown before their answer
  let scriptedAnswer = null;

  function randomAnswer() {
    const a = new Uint32Array(1);
    crypto.getRandomValues(a);
    return 1000 + (a[0] % 9000);
  }
  function finishGate(passed) {
    if (!gate) return;
    const tag = gate.tag;
    gate = null;
    document.getElementById('gate').hidden = true;
    line('gate answer ' + (passed ? 1 : 0) + ' ' + tag);
    answerGate(passed, tag);
  }
  function showTyped() {
    document.getElementById('gate-typed').textContent = gate.typed || '\u00a0';
  }
  function press(key) {
    if (!gate) return;
    if (key === 'clear') gate.typed = '';
    else if (key === 'back') gate.typed = gate.typed.slice(0, -1);
    else if (key === 'close') return finishGate(false);
    else if (key === 'ok') {
      if (gate.typed === String(gate.answer)) return finishGate(true);
      lockedUntil = performance.now() + LOCK_MS;
      return finishGate(false);
    } else if (/^[0-9]$/.test(key) && gate.typed.length < MAX_TYPED) gate.typed += key;
    showTyped();
  }
  function buildGate() {
    const pad = document.getElementById('gate-pad');
    const colours = ['#F0516B', '#FF8A3D', '#F5B82E', '#5CC45A', '#2FB5C9', '#3F8CF0', '#7A63E8', '#C45CD9',
                     '#E85C9E', '#4CAF9A'];
    for (const k of ['1', '2', '3', '4', '5', '6', '7', '8', '9', 'clear', '0', 'ok']) {
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.key = k;
      b.textContent = k === 'clear' ? 'Clear' : k === 'ok' ? 'OK' : k;
      b.style.background = k === 'clear' ? '#9A8FB8' : k === 'ok' ? '#3DB56B' : colours[Number(k)];
      b.addEventListener('click', (e) => { e.stopPropagation(); press(k); });
      pad.appendChild(b);
    }
    document.getElementById('gate-close').addEventListener('click', () => press('close'));
    window.addEventListener('keydown', (e) => {
      if (!gate) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      if (/^[0-9]$/.test(e.key)) press(e.key);
      else if (e.key === 'Backspace') press('back');
      else if (e.key === 'Delete') press('clear');
      else if (e.key === 'Enter') press('ok');
      else if (e.key === 'Escape') press('close');
    }, true);
  }
  function showGate(tag) {
    line('parental gate ' + tag);
    if (config.gate === 'script' || scriptedAnswer !== null) {
      if (scriptedAnswer === null) { waitingTags.push(tag); return; }
      const a = scriptedAnswer;
      scriptedAnswer = null;
      if (a !== 'none') answerGate(a === 'pass', tag);
      return;
    }
    if (performance.now() < lockedUntil) {
      line('gate ' + tag + ' locked after a wrong answer');
      answerGate(false, tag);
      return;
    }
    if (gate) finishGate(false); // a newer gate replaces one left open
    gate = {tag, answer: randomAnswer(), typed: ''};
    document.getElementById('gate-question').textContent = 'Type ' + numberWords(gate.answer);
    showTyped();
    document.getElementById('gate').hidden = false;
  }
  function setScriptedAnswer(a) {
    const tag = waitingTags.shift();
    if (tag === undefined) { scriptedAnswer = a; return; }
    if (a !== 'none') answerGate(a === 'pass', tag);
  }

  const calls = {
    hideBanner: () => line('hide banner'),
    reportScreenChange: (s) => {
      if (s === 'Play' && !Host.homeAt) Host.homeAt = performance.now();
      line('screen ' + s);
    },
    getAppType: () => config.appType || 'google',
    getAppVersion: () => config.version || '',
    getBundleId: () => config.bundleId || 'org.musictoy.app',
    getRateLink: () => config.rateLink ||
      'https://play.google.com/store/apps/details?id=' + encodeURIComponent(calls.getBundleId()),
    sendEmail: (subject, body) => {
      const address = config.supportEmail || 'support@musictoy.example';
      if (!/^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+$/.test(address)) return line('refused support address');
      open('mailto:' + address + '?subject=' + encodeURIComponent(subject || '') + '&body=' +
           encodeURIComponent(body || ''));
    },
    showParentalGate: (tag) => showGate(tag || ''),
    setScriptedGateAnswer: (a) => setScriptedAnswer(a),
    openAppUrl: (link) => {
      const page = storeWebPage(link || '');
      if (page) link = page;
      if (!isWebLink(link)) return line('refused URL ' + link);
      open(link);
    },
    adButtonCall: () => line('ad button'),
    showImagePicker: () => line('image picker not available'),
    takePhoto: () => line('camera not available'),
    getStoragePath: () => '/persist/',
    // Only the three promotion addresses, and only from the site's own config.json: a link's
    // query cannot point the toy at another catalogue.
    getPromotionSetting: (name) =>
      ['promotionBaseUrl', 'promotionVideoLink', 'extrasPageLink'].includes(name) ? (config[name] || '') : '',
    goToVideos: () => line('videos not available'),
  };

  return {
    log,
    openHook: null,
    init(siteConfig, onGateAnswer) {
      config = siteConfig || {};
      answerGate = onGateAnswer;
      buildGate();
    },
    call(method, a, b, c) {
      const f = calls[method];
      if (!f) { line('no host call ' + method); return null; }
      const r = f(a, b, c);
      return typeof r === 'string' ? r : null;
    },
    gateOpen: () => gate !== null,
    press,
  };
})();
