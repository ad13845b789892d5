'use strict';
// The server's diagnostics are the command line's reports: for every
// end-to-end case of tests/asm/, the case's files are written to a scratch
// folder, `vornasm --diagnostics=gnu` runs on them with the case's options,
// and the server, given the same options as client settings, must publish
// exactly the same reports (place, severity, message, text and number, as
// the gnu lines give them, and the note lines that follow each: its notes
// and suggested names), each one on the token its column names (up to its
// end column where the report gives one), its notes as related information.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { start, uri, lsp } = require('./client');

const cli = process.env.VORNASM_BIN || path.join(__dirname, '..', '..', 'build', 'vornasm');
const casesDir = path.join(__dirname, '..', '..', 'tests', 'asm');

function parseCase(text) {
  const sections = [];
  for (const line of text.split('\n').slice(0, text.endsWith('\n') ? -1 : undefined)) {
    if (line.startsWith('=== ')) {
      const rest = line.slice(4);
      const sp = rest.indexOf(' ');
      sections.push({ kind: sp < 0 ? rest : rest.slice(0, sp), arg: sp < 0 ? '' : rest.slice(sp + 1), body: '' });
      continue;
    }
    if (!sections.length || line.startsWith('#|')) continue;
    sections[sections.length - 1].body += line.replaceAll('<CR>', '\r').replaceAll('<FF>', '\xFF') + '\n';
  }
  return sections;
}

// The options and the sources of a command line.
function splitArgs(args) {
  const withValue = new Set(['-o', '--log', '-I', '-D', '--MF', '--max-errors']);
  const options = [], sources = [];
  for (let i = 0; i < args.length; ++i) {
    const a = args[i];
    if (a === '--') { sources.push(...args.slice(i + 1)); break; }
    if (a.length > 1 && a.startsWith('-')) {
      options.push(a);
      if (withValue.has(a) && i + 1 < args.length) options.push(args[++i]);
    } else {
      sources.push(a);
    }
  }
  return { options, sources };
}

// Options with their folder and file values made absolute against `dir`,
// as the server takes client settings.
function absolute(options, dir) {
  const out = [];
  for (let i = 0; i < options.length; ++i) {
    const a = options[i];
    if (['-I', '-o', '--log', '--MF'].includes(a) && i + 1 < options.length) {
      out.push(a, path.resolve(dir, options[++i]));
    } else if (a.startsWith('-I') && a.length > 2) {
      out.push('-I', path.resolve(dir, a.slice(2)));
    } else {
      out.push(a);
    }
  }
  return out;
}

function escapeText(t) {
  let s = '';
  for (const ch of Buffer.from(t, 'latin1')) {
    if (ch === 10) s += '\\n';
    else if (ch === 13) s += '\\r';
    else if (ch === 9) s += '\\t';
    else if (ch < 0x20 || ch === 0x7f) s += '\\x' + ch.toString(16).toUpperCase().padStart(2, '0');
    else s += String.fromCharCode(ch);
  }
  return s;
}

// A published diagnostic written as the command line writes a report.
function asGnuLine(d, file) {
  const x = d.data;
  let s = x.placed ? `${file}:${x.line}${x.column > 0 ? ':' + x.column : ''}: ` : 'vornasm: ';
  s += d.severity === 1 ? 'error: ' : 'warning: ';
  s += x.message;
  if ('text' in x) s += ': ' + escapeText(x.text);
  return s + ` [${x.number}]`;
}

// The gnu note lines of a published diagnostic: its notes, then its suggestions.
function noteLines(d, file, dir) {
  const x = d.data;
  // A note names its file as the run opened it, as the command line does.
  const absolute = (f) => (f.startsWith('/') ? f : path.join(dir, f));
  const place = (f, line, column) => (f && line > 0 ? `${f}:${line}${column > 0 ? ':' + column : ''}: ` : 'vornasm: ');
  const out = x.notes.map((n) => `${place(n.file ? absolute(escapeText(n.file)) : '', n.line, n.column)}note: ${escapeText(n.message)}`);
  if (x.suggestions.length) {
    const names = x.suggestions.length === 1 ? x.suggestions[0]
      : `${x.suggestions.slice(0, -1).join(', ')} or ${x.suggestions[x.suggestions.length - 1]}`;
    out.push(`${place(x.placed ? file : '', x.line, x.column)}note: did you mean ${escapeText(names)}?`);
  }
  return out;
}

const caseFiles = fs.readdirSync(casesDir).filter((f) => f.endsWith('.t')).sort();

test('the server reports what the command line reports, on every end-to-end case', async (t) => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vornasm-lsp-eq-'));
  let compared = 0, reports = 0;
  const skipped = [];
  try {
    for (const name of caseFiles) {
      const sections = parseCase(fs.readFileSync(path.join(casesDir, name), 'latin1'));
      const dir = path.join(scratch, name.replace(/\.t$/, ''));
      fs.mkdirSync(dir);
      const files = sections.filter((s) => s.kind === 'file');
      for (const f of files) {
        fs.mkdirSync(path.dirname(path.join(dir, f.arg)), { recursive: true });
        fs.writeFileSync(path.join(dir, f.arg), Buffer.from(f.body, 'latin1'));
      }
      const argsSection = sections.find((s) => s.kind === 'args');
      const args = argsSection ? argsSection.arg.split(' ').filter((a) => a) : [files[0].arg];
      const { options, sources } = splitArgs(args);
      if (sources.length !== 1) { skipped.push(name); continue; }  // a usage error: nothing is assembled
      const main = path.resolve(dir, sources[0]);
      // A main source that does not exist cannot be open in an editor.
      if (!fs.existsSync(main)) { skipped.push(name); continue; }
      // An editor holds text: a main source that is not UTF-8 (a 0xFF end
      // mark) cannot be a buffer byte for byte.
      let mainText;
      try {
        mainText = new TextDecoder('utf-8', { fatal: true }).decode(fs.readFileSync(main));
      } catch {
        skipped.push(name);
        continue;
      }
      const flags = absolute(options, dir);
      const run = spawnSync(cli, [...flags, '--diagnostics=gnu', '--', main], { cwd: dir, env: { ...process.env, VORNASM_THREADS: '0' } });
      const stderr = run.stderr.toString('latin1');
      // The command line names an include as it opened it: relative to the
      // folder it ran in. Each report with the note lines after it.
      const named = (l) => (l.startsWith('/') || l.startsWith('vornasm: ') ? l : path.join(dir, l));
      const want = [];
      for (const l of stderr.split('\n')) {
        if (/ \[\d+\]$/.test(l)) want.push(named(l));
        else if (want.length && / note: /.test(l)) want[want.length - 1] += '\n' + named(l);
      }
      want.sort();
      const usage = stderr.startsWith('vornasm: ') && !/ \[\d+\]$/.test(stderr.split('\n')[0]) ? stderr.split('\n')[0].slice(9) : null;

      const c = await start({ root: dir, initializationOptions: { vornasm: { flags } } });
      try {
        c.open(main, mainText);
        await c.diagnosticsOf(main, 1);
        // Every file the run read has been published by now.
        await new Promise((r) => setTimeout(r, 20));
        await c.request(lsp.WorkspaceSymbolRequest.type, { query: '' });
        const got = [];
        let usageGot = null;
        for (const [u, list] of c.diagnostics) {
          const file = decodeURIComponent(new URL(u).pathname);
          for (const d of list) {
            if (d.data) got.push([asGnuLine(d, file), ...noteLines(d, file, dir)].join('\n'));
            else usageGot = d.message;
            // Each note with a place in a source of the run is related information there.
            if (d.data) {
              const related = (d.relatedInformation || []).map((r) => `${decodeURIComponent(new URL(r.location.uri).pathname)}:${r.location.range.start.line + 1}: ${r.message}`);
              for (const n of d.data.notes) {
                if (!n.file || !(n.line > 0)) continue;
                const f = path.resolve(dir, n.file);
                if (!fs.existsSync(f) || !c.diagnostics.has(uri(f))) continue;  // a file the run did not read as a source
                assert.ok(related.includes(`${f}:${n.line}: ${n.message}`), `${name}: note ${JSON.stringify(n)} in ${JSON.stringify(related)}`);
              }
              if (d.data.end_column > d.data.column && d.data.column > 0)
                assert.equal(d.range.end.character - d.range.start.character, d.data.end_column - d.data.column, `${name}: the range ends at the end column`);
            }
            // The range starts at the column the report names.
            if (d.data && d.data.placed && d.data.column > 0) {
              const lines = fs.readFileSync(file, 'latin1').split('\n');
              const text = lines[d.range.start.line] || '';
              assert.ok(d.range.start.character <= d.data.column - 1 && d.data.column - 1 < Math.max(d.range.end.character, d.range.start.character + 1),
                `${name}: range ${JSON.stringify(d.range)} holds column ${d.data.column} of [${text}]`);
            }
          }
        }
        got.sort();
        assert.deepEqual(got, want, `${name}: ${stderr}`);
        assert.equal(usageGot, usage, `${name}: the usage error`);
        compared += 1;
        reports += want.length;
      } finally {
        await c.stop();
      }
    }
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  t.diagnostic(`${compared} cases compared, ${reports} reports; not comparable: ${skipped.join(' ')}`);
  assert.ok(compared >= caseFiles.length - 3, `only ${compared} of ${caseFiles.length} cases could be compared`);
  assert.ok(reports > 50, 'the cases hold many reports');
});
