'use strict';
// Benchmark of vornasm-lsp (not a test): on a generated project of N lines
// (a main source and four includes, with constants, a macro, labels and
// local labels), the time from a change of the main source to its published
// diagnostics, and the times of hover and definition requests; the peak
// memory of the server. Speaks the protocol with a small client of its own,
// so that it needs no packages.
//
//   node bench/lsp_bench.js [--server build/vornasm-lsp] [--lines 2000,20000] [--changes 25]
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');

const args = process.argv.slice(2);
const opt = (name, def) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : def; };
const server = path.resolve(opt('--server', path.join(__dirname, '..', 'build', 'vornasm-lsp')));
const sizes = opt('--lines', '2000,20000').split(',').map(Number);
const changes = Number(opt('--changes', '25'));

function project(dir, lines) {
  const parts = 5, per = Math.floor(lines / parts);
  const defs = ['        .set COUNT, 10', '        .macro wait reg, from=COUNT', '        move \\from, \\reg',
    '1:      subf 1, \\reg', '        brnz 1b', '        .endm'];
  const body = (n, tag) => {
    const out = [];
    for (let i = 0; out.length < n; ++i) {
      out.push(`${tag}${i}:`, '        move COUNT, r2', '        addt r1, r2, r3', `        bral ${tag}${i}`,
        '1:      subf 1, r4', '        brnz 1b', '        wait r5', `        ldsh (${i % 8 * 2}, r8), r1`);
    }
    return out.slice(0, n);
  };
  const main = [];
  for (let p = 1; p < parts; ++p) {
    fs.writeFileSync(path.join(dir, `part${p}.inc`), body(per, `p${p}_`).join('\n') + '\n');
  }
  main.push(...defs);
  for (let p = 1; p < parts; ++p) main.push(`        .include "part${p}.inc"`);
  main.push(...body(lines - (parts - 1) * per - main.length, 'm'));
  const file = path.join(dir, 'main.s');
  fs.writeFileSync(file, main.join('\n') + '\n');
  return { file, text: main.join('\n') + '\n' };
}

function client() {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  let buf = Buffer.alloc(0), id = 0;
  const pending = new Map(), diagWaiters = [];
  child.stdout.on('data', (d) => {
    buf = Buffer.concat([buf, d]);
    for (;;) {
      const end = buf.indexOf('\r\n\r\n');
      if (end < 0) return;
      const len = Number(/Content-Length: (\d+)/.exec(buf.subarray(0, end).toString())[1]);
      if (buf.length < end + 4 + len) return;
      const m = JSON.parse(buf.subarray(end + 4, end + 4 + len).toString());
      buf = buf.subarray(end + 4 + len);
      if (m.method === 'textDocument/publishDiagnostics') {
        for (let i = diagWaiters.length; i-- > 0;) {
          if (diagWaiters[i].uri === m.params.uri && diagWaiters[i].version === m.params.version) {
            diagWaiters.splice(i, 1)[0].resolve(m.params.diagnostics);
          }
        }
      } else if ('id' in m && pending.has(m.id)) {
        pending.get(m.id)(m);
        pending.delete(m.id);
      }
    }
  });
  const send = (m) => {
    const b = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...m }));
    child.stdin.write(`Content-Length: ${b.length}\r\n\r\n`);
    child.stdin.write(b);
  };
  return {
    child,
    request(method, params) {
      const my = ++id;
      return new Promise((resolve) => { pending.set(my, resolve); send({ id: my, method, params }); });
    },
    notify(method, params) { send({ method, params }); },
    diagnostics(uri, version) { return new Promise((resolve) => diagWaiters.push({ uri, version, resolve })); },
  };
}

const ms = (t0) => Number(process.hrtime.bigint() - t0) / 1e6;
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const max = (v) => Math.max(...v);

(async () => {
  const rows = [];
  for (const lines of sizes) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornasm-lsp-bench-'));
    const { file, text } = project(dir, lines);
    const uri = 'file://' + file;
    const c = client();
    await c.request('initialize', { processId: process.pid, rootUri: 'file://' + dir, capabilities: {} });
    c.notify('initialized', {});
    let t0 = process.hrtime.bigint();
    let wait = c.diagnostics(uri, 1);
    c.notify('textDocument/didOpen', { textDocument: { uri, languageId: 'vorn', version: 1, text } });
    const d0 = await wait;
    if (d0.length) throw new Error(`the project has reports: ${JSON.stringify(d0[0])}`);
    const open = ms(t0);
    const lineOf = (needle) => text.split('\n').findIndex((l) => l.includes(needle));
    const hoverAt = { textDocument: { uri }, position: { line: lineOf('        addt r1, r2, r3') + 8 * 20, character: 9 } };
    const defAt = { textDocument: { uri }, position: { line: lineOf('        bral m') + 8 * 20, character: 14 } };
    const change = [], hoverFirst = [], hoverLater = [], hover = [], definition = [];
    for (let v = 2; v < 2 + changes; ++v) {
      const edited = text.replace('.set COUNT, 10', `.set COUNT, ${10 + v}`);
      wait = c.diagnostics(uri, v);
      await new Promise((r) => setTimeout(r, 100));
      t0 = process.hrtime.bigint();
      c.notify('textDocument/didChange', { textDocument: { uri, version: v }, contentChanges: [{ text: edited }] });
      await wait;
      change.push(ms(t0));
      t0 = process.hrtime.bigint();
      const h = await c.request('textDocument/hover', hoverAt);
      hoverFirst.push(ms(t0));
      if (!h.result || !/Word/.test(h.result.contents.value)) throw new Error('no word in the hover');
      t0 = process.hrtime.bigint();
      await c.request('textDocument/hover', hoverAt);
      hover.push(ms(t0));
      // The same after a pause, as when a person types and then points.
      c.notify('textDocument/didChange', { textDocument: { uri, version: 1000 + v }, contentChanges: [{ text: edited + '; ' + v + '\n' }] });
      await c.diagnostics(uri, 1000 + v);
      await new Promise((r) => setTimeout(r, 100));
      t0 = process.hrtime.bigint();
      await c.request('textDocument/hover', hoverAt);
      hoverLater.push(ms(t0));
      t0 = process.hrtime.bigint();
      const d = await c.request('textDocument/definition', defAt);
      definition.push(ms(t0));
      if (!d.result) throw new Error('no definition');
    }
    const status = fs.readFileSync(`/proc/${c.child.pid}/status`, 'utf8');
    const peak = Number(/VmHWM:\s+(\d+)/.exec(status)[1]) / 1024;
    await c.request('shutdown');
    c.notify('exit');
    fs.rmSync(dir, { recursive: true, force: true });
    rows.push({ lines, open, change, hoverFirst, hoverLater, hover, definition, peak });
  }
  console.log(`vornasm-lsp benchmark: ${changes} changes per project; median (max) in ms`);
  console.log('| lines | open to diagnostics | change to diagnostics | hover at once after the diagnostics | hover 100 ms after them | hover again | definition | peak RSS [MiB] |');
  console.log('|---:|---:|---:|---:|---:|---:|---:|---:|');
  const f = (v) => `${median(v).toFixed(1)} (${max(v).toFixed(1)})`;
  for (const r of rows) {
    console.log(`| ${r.lines} | ${r.open.toFixed(1)} | ${f(r.change)} | ${f(r.hoverFirst)} | ${f(r.hoverLater)} | ${f(r.hover)} | ${f(r.definition)} | ${r.peak.toFixed(1)} |`);
  }
})().catch((e) => { console.error(e); process.exit(1); });
